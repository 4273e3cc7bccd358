// The contact store: values, number lookups, live queries and change
// notifications, also for changes made through another connection.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace platform::pim;

namespace {

// Gives each test an empty store of its own and a record of the changes the store reports, in the
// order they arrive.
class ContactStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this file Open has no bundled contacts to seed, and the tests can count from
        // zero. It has to go before Open; ContactSeedTest leaves it in place and finds at least
        // twenty contacts.
        std::filesystem::remove(root.Path() + "/contacts.txt");
        std::string error;
        store = ContactStore::Open(error);
        ASSERT_TRUE(store) << error;
        listener = store->AddListener([this](ChangeKind kind, std::int32_t oid) {
            // Changes may be reported from another thread than the test's, so the list is touched
            // under the mutex.
            std::lock_guard lock(mutex);
            seen.emplace_back(kind, oid);
            arrived.notify_all();
        });
    }
    void TearDown() override
    {
        // The listener uses the mutex and the list, which are destroyed before the store because
        // they are declared after it, so it has to be removed first. The store is null when Open
        // failed, since TearDown runs even after a failed SetUp.
        if (store)
            store->RemoveListener(listener);
    }

    // Counts from the start of the test, as the list is never emptied. Returns false if the
    // changes have not come within ten seconds.
    bool AwaitChanges(size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= count; });
    }

    std::int32_t Add(std::u16string fileAs, std::u16string mobile = u"")
    {
        std::vector<std::pair<int, PropertyValue>> values{{FieldIndex(u"FileAs"), PropertyValue::Text(fileAs)}};
        // An empty number is left out instead of stored as empty text, so the contact simply has
        // no such field.
        if (!mobile.empty())
            values.emplace_back(FieldIndex(u"MobileTelephoneNumber"), PropertyValue::Text(mobile));
        // Saving with id 0 creates a contact, and Save writes the new id back into the variable.
        std::int32_t oid = 0;
        EXPECT_EQ(store->Save(oid, values), S_OK_);
        return oid;
    }

    // Declared first and so destroyed last: the store lets go of its file before the folder goes.
    ContentDeviceRoot root;
    std::shared_ptr<ContactStore> store;
    int listener = 0;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<ChangeKind, std::int32_t>> seen;
};

TEST_F(ContactStoreTest, FileIsPrivateAndValuesComeBack)
{
    struct stat st {};
    ASSERT_EQ(::stat((root.Path() + "/contacts.db").c_str(), &st), 0);
    // The mask drops the file type bits; what remains is read and write for the owner and nothing
    // for anybody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::int32_t oid = Add(u"Ærø, Åse", u"+47 (22) 12-34 56");
    std::vector<PropertyValue> values;
    // Values come back in the order the fields are asked for. A field never saved, here LastName,
    // comes as Kind::None, and the id can be asked for like a field.
    ASSERT_EQ(store->GetProps(oid, {FieldIndex(u"FileAs"), FieldIndex(u"LastName"), kObjectIdField}, values), S_OK_);
    EXPECT_EQ(values[0].text, u"Ærø, Åse");
    EXPECT_EQ(values[1].kind, PropertyValue::Kind::None);
    EXPECT_EQ(values[2].integer, oid);
    EXPECT_EQ(store->GetProps(oid + 100, {FieldIndex(u"FileAs")}, values), E_INVALIDARG_);
}

TEST_F(ContactStoreTest, TheNextObjectIdCanOnlyMoveOn)
{
    const std::int32_t first = Add(u"First");
    // Never backwards: an id once handed out is not handed out again.
    EXPECT_TRUE(store->SetNextOid(1));
    EXPECT_EQ(Add(u"Second"), first + 1);
    // A jump forward is taken exactly: the next contact gets 65541 itself, and counting goes on
    // from there.
    EXPECT_TRUE(store->SetNextOid(65541));
    EXPECT_EQ(Add(u"Far"), 65541);
    EXPECT_EQ(Add(u"Farther"), 65542);
    // 0 is refused, while the earlier 1 was accepted without effect. Neither disturbs the count,
    // so the next id is 65543.
    EXPECT_FALSE(store->SetNextOid(0));
    EXPECT_EQ(Add(u"Next"), 65543);
}

TEST_F(ContactStoreTest, UnknownFieldsAndOversizedPicturesStoreNothing)
{
    std::int32_t oid = 0;
    // The id is not a field that can be written.
    EXPECT_EQ(store->Save(oid, {{kObjectIdField, PropertyValue::Integer(5)}}), E_FAIL_);
    // Field indices start at 0, so FieldCount() is one past the last.
    EXPECT_EQ(store->Save(oid, {{FieldCount(), PropertyValue::Integer(5)}}), E_FAIL_);
    EXPECT_EQ(store->Save(oid, {{FieldIndex(u"Picture"), PropertyValue::Bytes(std::vector<std::uint8_t>(kMaxPictureBytes + 1))}}),
              E_FAIL_);
    // A refused save must hand out no id as well as store no row, which the count below checks.
    EXPECT_EQ(oid, 0);
    std::string error;
    EXPECT_EQ(store->Query(u"", u"", false, error)->Count(), 0);
}

// A number finds the contact whose number it is by SameNumber, the rule every
// page names numbers by: whatever the format, the last eight digits decide, and
// a shorter number is only itself, never the end of a longer one.
TEST_F(ContactStoreTest, ANumberFindsTheContactWhoseNumberItIsByTheOneRule)
{
    // Reduced to their last eight digits, london is 79460018 and taxis is 05550123. local has only
    // seven digits, so it matches 5550100 alone and not the end of +1 (206) 555 0100.
    const std::u16string london = u"+44 20 7946 0018", local = u"555-0100", taxis = u"0800 555 0123";
    const std::int32_t a = Add(u"A", london);
    const std::int32_t b = Add(u"B", local);
    const std::int32_t t = Add(u"Harbour Taxis", taxis);
    const std::map<std::int32_t, std::u16string> stored{{a, london}, {b, local}, {t, taxis}};
    // An expected id of 0 means no contact. The rows with letters or quotes also show that such
    // text is looked up as it stands and matches nobody.
    const struct {
        const char16_t *number;
        std::int32_t expected;
    } cases[] = {
        {u"02079460018", a},
        {u"(020) 7946-0018", a},
        {u"79460018", a},
        {u"5550100", b},
        {u"555 0100", b},
        {u"08005550123", t},
        {u"+44 800 555 0123", t},
        // Seven digits are not the end of a longer number, nor the other way round.
        {u"5550123", 0},
        {u"555 0123", 0},
        {u"+1 (206) 555 0100", 0},
        {u"0018", 0},
        {u"' OR 1=1 --", 0},
        {u"tel 08005550123", 0},
        {u"", 0},
    };
    for (const auto &c : cases) {
        const std::u16string number(c.number);
        SCOPED_TRACE(std::string(number.begin(), number.end()));
        // When this is 0 it equals no stored id, so the loop below then demands that SameNumber
        // refuses every stored number.
        const std::int32_t found = store->FindByNumber(number);
        EXPECT_EQ(found, c.expected);
        // Whatever it finds is the same number as SameNumber has it, and what it
        // does not find is no contact's number by that rule.
        for (const auto &[oid, own] : stored)
            EXPECT_EQ(SameNumber(number, own), oid == found) << oid;
    }
}

TEST_F(ContactStoreTest, AmongNumbersEndingAlikeTheOneThatAgreesFurthestWins)
{
    // Both end in 01234567: only the digits before tell them apart.
    const std::int32_t se = Add(u"SE", u"070-123 45 67");
    // Added second on purpose for the last rows: where both agree equally far, the contact added
    // first is expected.
    const std::int32_t pl = Add(u"PL", u"+48 601 234 567");
    // 601234567 shares nine digits with PL but only eight with SE, so PL wins. 99 01234567 shares
    // just the eight with either, since its ninth digit from the end is 9 against 7 and 6, and
    // goes to SE.
    const struct {
        const char16_t *caller;
        std::int32_t expected;
    } cases[] = {
        {u"+48 601 234 567", pl},
        {u"0048601234567", pl},
        {u"601234567", pl},
        {u"+46 70 123 45 67", se},
        {u"0701234567", se},
        // Nothing beyond the shared ending: the first contact, as before.
        {u"01234567", se},
        {u"99 01234567", se},
    };
    for (const auto &c : cases)
        EXPECT_EQ(store->FindByNumber(c.caller), c.expected) << std::string(c.caller, c.caller + std::char_traits<char16_t>::length(c.caller));
}

// By filed-as name, a contact written without one goes under its last name,
// else its first, else its company, not ahead of everybody; a name that begins
// with no letter A to Z comes after Z (People's "#").
TEST_F(ContactStoreTest, SortedByFiledAsNameAContactWithoutOneGoesUnderItsName)
{
    Add(u"<Ade>, Olu");
    Add(u"Ærø, Åse");
    Add(u"Baker, Tom");
    Add(u"0800 Pizza");
    Add(u"Holm, Lars");
    // These three are saved directly because Add always writes a FileAs.
    std::int32_t quinn = 0, uma = 0, taxis = 0;
    ASSERT_EQ(store->Save(quinn, {{FieldIndex(u"FirstName"), PropertyValue::Text(u"Quinn")},
                                  {FieldIndex(u"LastName"), PropertyValue::Text(u"Test")}}),
              S_OK_);
    ASSERT_EQ(store->Save(uma, {{FieldIndex(u"FirstName"), PropertyValue::Text(u"uma")}}), S_OK_);
    // An empty FileAs counts as none, so this contact is sorted under its company.
    ASSERT_EQ(store->Save(taxis, {{FieldIndex(u"FileAs"), PropertyValue::Text(u"")},
                                  {FieldIndex(u"CompanyName"), PropertyValue::Text(u"Harbour Taxis")}}),
              S_OK_);
    std::string error;
    auto query = store->Query(u"", u"[FileAs]", false, error);
    ASSERT_TRUE(query) << error;
    ASSERT_EQ(query->Count(), 8);
    std::vector<std::u16string> order;
    for (int i = 0; i < 8; ++i) {
        std::vector<PropertyValue> values;
        ASSERT_EQ(store->GetProps(query->ItemAt(i),
                                  {FieldIndex(u"FileAs"), FieldIndex(u"LastName"), FieldIndex(u"FirstName"),
                                   FieldIndex(u"CompanyName")},
                                  values),
                  S_OK_);
        // Takes the first field that is not empty, in the same order the sorting falls back:
        // filed-as, last, first, company. The contact with both names therefore reads as Test, not
        // Quinn.
        std::u16string name;
        for (const PropertyValue &value : values)
            if (name.empty())
                name = value.text;
        order.push_back(name);
    }
    // A name is judged by its very first character, so <Ade> stands among the others after Z and
    // not under A.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Baker, Tom", u"Harbour Taxis", u"Holm, Lars", u"Test", u"uma",
                                                  u"0800 Pizza", u"<Ade>, Olu", u"Ærø, Åse"}));
}

TEST_F(ContactStoreTest, QueriesFollowTheStore)
{
    Add(u"Bo");
    Add(u"ana");
    std::string error;
    // The condition holds for every contact here; it is there to see a restriction and a sort
    // order accepted together.
    auto query = store->Query(u"[FileAs] <> \"zzz\"", u"[FileAs]", false, error);
    ASSERT_TRUE(query) << error;
    EXPECT_EQ(query->Count(), 2);
    const std::int32_t first = query->ItemAt(0);
    std::vector<PropertyValue> values;
    store->GetProps(first, {FieldIndex(u"FileAs")}, values);
    // Case is ignored in sorting: by plain character codes the capital B would come before the
    // small a.
    EXPECT_EQ(values[0].text, u"ana");
    const std::int32_t third = Add(u"Cy");
    // The same query object counts the new contact without being asked again, and drops it once it
    // is deleted.
    EXPECT_EQ(query->Count(), 3);
    EXPECT_EQ(store->Delete(third), S_OK_);
    EXPECT_EQ(store->Delete(third), E_INVALIDARG_);
    EXPECT_EQ(query->Count(), 2);
    // A position past the end gives 0, which is no contact's id.
    EXPECT_EQ(query->ItemAt(5), 0);
    // Text after a complete comparison makes the whole query fail and come back null, and so does
    // anything beyond a field name in the sort order. The last line shows both contacts still
    // there.
    EXPECT_FALSE(store->Query(u"[FileAs] = \"a\" OR 1", u"", false, error));
    EXPECT_FALSE(store->Query(u"", u"FileAs; DROP TABLE contacts", false, error));
    EXPECT_EQ(store->Query(u"", u"", false, error)->Count(), 2);
}

TEST_F(ContactStoreTest, ChangesAreNotifiedWithTheirObjectIds)
{
    const std::int32_t oid = Add(u"One");
    // Save takes the id by reference, so it gets a copy. Being nonzero, it changes the existing
    // contact, which is reported as Changed and not Created.
    std::int32_t same = oid;
    ASSERT_EQ(store->Save(same, {{FieldIndex(u"FirstName"), PropertyValue::Text(u"Uno")}}), S_OK_);
    ASSERT_EQ(store->Delete(oid), S_OK_);
    // Reports can come after the calls have returned, so all three are awaited before the list is
    // read.
    ASSERT_TRUE(AwaitChanges(3));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen[0], std::make_pair(ChangeKind::Created, oid));
    EXPECT_EQ(seen[1], std::make_pair(ChangeKind::Changed, oid));
    EXPECT_EQ(seen[2], std::make_pair(ChangeKind::Deleted, oid));
}

TEST_F(ContactStoreTest, ChangesByAnotherWriterAreSeen)
{
    std::string error;
    auto query = store->Query(u"", u"", false, error);
    // Counted once before the other connection writes, so the 1 at the end shows an existing query
    // catching up.
    EXPECT_EQ(query->Count(), 0);
    // Another process writes the file directly, as the store itself does.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open((root.Path() + "/contacts.db").c_str(), &other), SQLITE_OK);
    // Waits up to five seconds for a lock held by the store instead of failing at once.
    sqlite3_busy_timeout(other, 5000);
    // The row in changes is what the report is made from: kind 1 arrives as Created. Both rows go
    // in one transaction, so the contact and its change become visible together, and
    // last_insert_rowid() ties them by the contact's id.
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN; INSERT INTO contacts (\"FileAs\") VALUES ('Far'); "
                           "INSERT INTO changes (kind, oid) VALUES (1, last_insert_rowid()); COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(AwaitChanges(1));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen[0].first, ChangeKind::Created);
    }
    EXPECT_EQ(query->Count(), 1);
}

// The open store's connection hands back its cached pages, and answers the same
// afterwards: lookups, queries and a save.
TEST_F(ContactStoreTest, TheStoreAnswersTheSameAfterItsPagesGo)
{
    std::vector<std::int32_t> oids;
    // 150 names of 207 characters each, enough text to fill many cached pages. Letters repeat
    // every 26 contacts and numbers every 10, so many contacts share a name or a number.
    for (int i = 0; i < 150; ++i)
        oids.push_back(Add(u"Person " + std::u16string(200, char16_t(u'a' + i % 26)), u"+4470000" + std::u16string(1, char16_t(u'0' + i % 10))));
    std::string error;
    auto query = store->Query(u"", u"FileAs", false, error);
    ASSERT_TRUE(query) << error;
    const int count = query->Count();
    ASSERT_EQ(count, 150);
    std::vector<std::int32_t> order;
    for (int i = 0; i < count; ++i)
        order.push_back(query->ItemAt(i));
    std::vector<PropertyValue> before;
    ASSERT_EQ(store->GetProps(oids[77], {FieldIndex(u"FileAs")}, before), S_OK_);

    // SQLite counts memory for the whole process, so the two readings are taken right around the
    // release with no other work between them.
    const sqlite3_int64 held = sqlite3_memory_used();
    ContactStore::ReleaseIdleMemory();
    // Asks for a drop of more than 40 KB, so that freeing some small odd block is not enough.
    EXPECT_LT(sqlite3_memory_used(), held - 40 * 1024) << "the connection's pages stayed";

    std::vector<PropertyValue> after;
    ASSERT_EQ(store->GetProps(oids[77], {FieldIndex(u"FileAs")}, after), S_OK_);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after[0].text == before[0].text);
    auto again = store->Query(u"", u"FileAs", false, error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->Count(), count);
    // Contacts with equal names have to keep their places too, not only the names their order.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(again->ItemAt(i), order[size_t(i)]) << i;
    // Contacts 3, 13, 23 and so on all have this number; the first of them is expected, after the
    // release as before.
    EXPECT_EQ(store->FindByNumber(u"+44700003"), oids[3]);
    ContactStore::ReleaseIdleMemory();
    // A save right after a second release: an id other than 0 means the contact was stored.
    EXPECT_NE(Add(u"After the release"), 0);
}

// Stands outside the fixture because that removes contacts.txt, which has to be there when the
// store is first opened.
TEST(ContactSeedTest, BundledContactsAreSeeded)
{
    ContentDeviceRoot root;
    std::string error;
    auto store = ContactStore::Open(error);
    ASSERT_TRUE(store) << error;
    auto all = store->Query(u"", u"", false, error);
    EXPECT_GE(all->Count(), 20);
    // A field can be compared with TRUE in a restriction; at least three of the seeded contacts
    // have it set.
    auto favourites = store->Query(u"[QxvFavorite] = TRUE", u"", false, error);
    EXPECT_GE(favourites->Count(), 3);
}

} // namespace
