// What the contact store and the contact records write to the log "Contacts"
// its owner hands in: traces of their work and warnings about what went wrong.
#include <gtest/gtest.h>

#include <regex>

#include "ContactFixture.h"
#include "foundation/LogManager.h"
#include "platform/pim/ContactStore.h"
#include "services/contacts/ContactsLog.h"
#include "services/contacts/PoomWhereCondition.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/LogCollector.h"
#include "tests/support/Narrow.h"

using namespace Trelin::services::contacts;

namespace {

using testsupport::Narrow;

// A 24-bit bottom-up BMP of a plain colour.
std::vector<std::uint8_t> Bitmap(int width, int height)
{
    // Each row is padded up to a multiple of four bytes, as the format requires, and the padding
    // counts towards the size the tests compare. For a width of 105, 315 + 3 = 318 is masked down
    // to 316, so the whole image has 54 + 316 * 105 = 33,234 bytes. For 104 the 312 bytes are
    // already a multiple and stay as they are.
    const std::uint32_t row = std::uint32_t(width * 3 + 3) & ~3u;
    const std::uint32_t size = 54 + row * std::uint32_t(height);
    // The fill serves as the pixels, a mid grey. It also covers the header area, so every header
    // field has to be written below, the zero ones included, or it would read as 0x80 bytes.
    std::vector<std::uint8_t> b(size, 0x80);
    // Writes the low byte first whatever the byte order of the host: 54 in four bytes becomes 36
    // 00 00 00 in hexadecimal.
    auto put = [&b](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, size, 4), put(6, 0, 4), put(10, 54, 4);
    put(14, 40, 4), put(18, std::uint32_t(width), 4), put(22, std::uint32_t(height), 4);
    put(26, 1, 2), put(28, 24, 2), put(30, 0, 4), put(34, row * std::uint32_t(height), 4);
    put(38, 2835, 4), put(42, 2835, 4), put(46, 0, 4), put(50, 0, 4);
    return b;
}

// Gives each test its own log manager and collector and makes itself the owner of the contacts'
// log source. The address of the fixture is the owner key, so attaching and detaching must both
// pass this.
class ContactsLogTest : public ContactFixture {
protected:
    // Listener and source are in place before a test body first calls Store(), which is how the
    // traces of the store's creation can be collected at all.
    ContactsLogTest()
    {
        logs.AddListener(&log, 0, Bstrlib::BString());
        ContactsLog::Attach(this, [this] { return logs.CreateLog(Bstrlib::BString(u"Contacts")); });
    }
    // The source goes first, because its callback reaches into logs through this. The listener is
    // then removed by hand: log is declared after logs and so is destroyed before it, and the
    // manager would be left holding a pointer to a dead collector.
    ~ContactsLogTest() override
    {
        ContactsLog::Detach(this);
        logs.RemoveListener(&log);
        PoomDatabase::DestroyInstance();
    }

    // The tests read level 0 for traces and level 3 for warnings and errors. Texts pile up until
    // log.Clear(), so a count covers everything since the last clear.
    std::vector<std::u16string> Contacts(int level) const { return log.Texts(u"Contacts", level); }

    // Saves the bytes as the picture of a new contact through a collection holding that single
    // property, then looks the contact up again by its id, so that the picture is read from what
    // the store hands out.
    boost::intrusive_ptr<PoomContact> WithPicture(const std::vector<std::uint8_t> &bytes)
    {
        auto contact = Add(u"Pictured");
        auto one = ContactPropertyCollection::CreateInstance();
        boost::intrusive_ptr<ContactProperty> picture(new ContactProperty(Picture));
        auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes);
        picture->SetByteArray(ByteArray{shared, std::uint32_t(shared->size())});
        one->AddProperty(picture.get());
        EXPECT_EQ(contact->SetProps(one.get()), SetPropertySuccess);
        return Store().GetContactByID(contact->GetOid());
    }

    Trelin::Log::LogManager logs;
    testsupport::LogCollector log;
};

TEST_F(ContactsLogTest, TheStoreTracesItsNamedPropertiesAndEveryQuery)
{
    // The first use of the store is what writes the two creation traces, so nothing may touch it
    // earlier in this test.
    Store();
    const std::vector<std::u16string> created = Contacts(0);
    // The expected ids are read from the property table only after the store exists, because the
    // traces name ids that were made while it was being set up. The second trace says
    // QxvFavoriteNumber although the table entry is DefaultContactMethodID.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(Narrow(created[0]),
              "Created an ID for QxvFavorite (" + std::to_string(GetContactPropertyEntry(QxvFavorite).propertyId) + ")\n");
    EXPECT_EQ(Narrow(created[1]), "Created an ID for QxvFavoriteNumber (" +
                                    std::to_string(GetContactPropertyEntry(DefaultContactMethodID).propertyId) + ")\n");

    // From here exactly four traces are expected for four calls of Select, so adding the contact
    // must not write one of its own.
    log.Clear();
    Add(u"Fav", nullptr, true);
    PoomWhereCondition favourites;
    favourites.SetCondition(Bstrlib::BString(u"QxvFavorite"), Trelin::database::Equals, true);
    PoomWhereCondition refused;
    // A condition on a field the store does not know makes it refuse the query. That query is
    // still timed like the others, and it alone adds an entry at level 3.
    refused.SetCondition(Bstrlib::BString(u"NoSuchField"), Trelin::database::Equals, 1);
    Store().Select(nullptr, nullptr);
    Store().Select(&favourites, nullptr);
    Store().Select(&favourites, nullptr);  // from the cache
    Store().Select(&refused, nullptr);
    const std::vector<std::u16string> traces = Contacts(0);
    ASSERT_EQ(traces.size(), 4u);
    // The duration varies from run to run, so only its digits are matched. regex_match has to
    // cover the whole text, which also pins the closing newline.
    for (const std::u16string &trace : traces)
        EXPECT_TRUE(std::regex_match(Narrow(trace), std::regex("Select took [0-9]+ to process\n"))) << Narrow(trace);
    const std::vector<std::u16string> errors = Contacts(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(u"Select refused"), std::u16string::npos);
}

TEST_F(ContactsLogTest, AFailedSaveIsReportedWithItsCode)
{
    auto contact = Add(u"Too big");
    log.Clear();
    auto one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> picture(new ContactProperty(Picture));
    // One byte more than the largest picture allowed. The content is all zeros, since the size
    // alone is meant to make the save fail.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(platform::pim::kMaxPictureBytes + 1, 0);
    picture->SetByteArray(ByteArray{bytes, std::uint32_t(bytes->size())});
    one->AddProperty(picture.get());
    EXPECT_EQ(contact->SetProps(one.get()), SetPropertyFailed);
    EXPECT_EQ(Contacts(3), std::vector<std::u16string>{u"Setting props failed with hr = 0x80004005\n"});
    // The picture stays pending, so the next save tries it again and fails again.
    EXPECT_FALSE(contact->SetText(FirstName, Bstrlib::BString(u"Next")));
    // The log was not cleared in between, so the two entries are the first failure and the one
    // from saving the name.
    EXPECT_EQ(Contacts(3).size(), 2u);
    // A save that works writes nothing.
    auto other = Add(u"Other");
    // Cleared after the contact is added, so that only the name change is judged.
    log.Clear();
    EXPECT_TRUE(other->SetText(FirstName, Bstrlib::BString(u"Fine")));
    EXPECT_TRUE(Contacts(3).empty());
}

TEST_F(ContactsLogTest, PicturesReportTheirSizeAndWarnWhenLarge)
{
    // GetPicture() makes a texture, which needs a current GL context. It is created here because
    // the other tests of this fixture do without one.
    testsupport::GlTestContext gl{64, 64};
    ASSERT_TRUE(gl.Valid()) << gl.Error();
    const struct {
        int side;
        bool warned;
    } cases[] = {
        {16, false},  // 822 bytes
        {104, false}, // 32,502 bytes
        {105, true},  // 33,234 bytes: beyond 32,767
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        const std::vector<std::uint8_t> bytes = Bitmap(c.side, c.side);
        auto contact = WithPicture(bytes);
        // Drops whatever saving the picture wrote, which leaves just the entries made by
        // GetPicture().
        log.Clear();
        EXPECT_TRUE(contact->GetPicture().has_value());
        const std::vector<std::u16string> traces = Contacts(0);
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_EQ(Narrow(traces[0]), "Picture is " + std::to_string(bytes.size()) + " bytes large\n");
        EXPECT_TRUE(std::regex_match(Narrow(traces[1]), std::regex("Retrieved contact picture in [0-9]+\n")))
            << Narrow(traces[1]);
        // The warning arrives as two separate entries, and the comparison fixes both their order
        // and their exact text.
        if (c.warned) {
            EXPECT_EQ(Contacts(3), (std::vector<std::u16string>{u"!!! Picture may be too large to sync !!!\n",
                                                                 u"\tIf you are using an older build try re-saving the picture\n"}));
        } else {
            EXPECT_TRUE(Contacts(3).empty());
        }
        // The made picture is handed out again without reading the store.
        log.Clear();
        EXPECT_TRUE(contact->GetPicture().has_value());
        EXPECT_TRUE(Contacts(0).empty());
    }
    // A contact without a picture still reports the time it took.
    auto plain = Add(u"No picture");
    log.Clear();
    EXPECT_FALSE(plain->GetPicture().has_value());
    // A single trace means that no size line was written, since there were no bytes to measure.
    ASSERT_EQ(Contacts(0).size(), 1u);
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the varying duration alone.
    EXPECT_EQ(Narrow(Contacts(0)[0]).rfind("Retrieved contact picture in ", 0), 0u);
}

// Two owners overlap when a new application replaces the one before it: the one
// that leaves must not take the newcomer's log with it, and without any owner
// nothing is written.
TEST_F(ContactsLogTest, OnlyTheOwnerOfTheSourceDetachesIt)
{
    // Only the address matters: it differs from the key the fixture attached with, so detaching
    // with it must leave the source in place.
    const int stale = 0;
    ContactsLog::Detach(&stale);
    ContactsLog::Write(3, u"still attached\n");
    ASSERT_EQ(Contacts(3).size(), 1u);

    // The fixture's destructor detaches once more with the same key, so a repeated detach has to
    // be harmless.
    ContactsLog::Detach(this);
    EXPECT_FALSE(ContactsLog::At(3));
    ContactsLog::Write(3, u"nobody listens\n");
    // Still the one entry from before the detach, as the log was never cleared.
    EXPECT_EQ(Contacts(3).size(), 1u);
}

} // namespace
