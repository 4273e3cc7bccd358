// The contact store as the shell uses it: changes with their codes and events,
// queries with their limit, the favourites cache and refused queries.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ContactFixture.h"
#include "platform/phone/Calls.h"
#include "platform/phone/Recorder.h"
#include "platform/pim/CallLog.h"
#include "platform/pim/ContactStore.h"
#include "platform/text/Utf.h"
#include "services/contacts/PoomSortBy.h"
#include "services/contacts/PoomWhereCondition.h"

using namespace Trelin::services::contacts;
using namespace Trelin::database;

namespace {

// Keeps the store's events in order of arrival as a letter and a contact id: c for created, u for
// changed, d for deleted. A deletion hands over just the id, while the other two hand over the
// contact, whose id is read at once.
struct Recorded {
    std::vector<std::pair<char, std::int32_t>> events;
    void Created(PoomContact *c) { events.emplace_back('c', c->GetOid()); }
    void Changed(PoomContact *c) { events.emplace_back('u', c->GetOid()); }
    void Deleted(int oid) { events.emplace_back('d', oid); }
};

using ContactStoreTest = ContactFixture;

TEST_F(ContactStoreTest, InsertUpdateDeleteAnswerTheirCodesAndNotify)
{
    // The store is given this local's address and lives until the fixture is destroyed, so the
    // three handlers must be disconnected before the test returns.
    Recorded recorded;
    Store().OnContactCreated.Connect(&recorded, &Recorded::Created);
    Store().OnContactChanged.Connect(&recorded, &Recorded::Changed);
    Store().OnContactDeleted.Connect(&recorded, &Recorded::Deleted);

    auto contact = Add(u"Smith, Jo");
    const std::int32_t oid = contact->GetOid();
    ASSERT_GT(oid, 0);
    // Events come through the UI dispatcher, so they are seen only while it runs. Waiting after
    // each change keeps one step's event from mixing with the next.
    ASSERT_TRUE(ui.RunUntil([&] { return recorded.events.size() >= 1; }));
    // SetText on a contact that is in the store saves at once, so Update finds nothing more to do.
    // Both together are expected to give a single 'u' event.
    EXPECT_TRUE(contact->SetText(FirstName, Bstrlib::BString(u"Jo")));
    EXPECT_EQ(Store().Update(contact.get()), Success);
    ASSERT_TRUE(ui.RunUntil([&] { return recorded.events.size() >= 2; }));
    EXPECT_EQ(Store().Delete(contact.get()), Success);
    // After a deletion the contact object still exists but names nothing in the store: a second
    // Delete answers DoesNotExist and its script id is -1. That is why the id was copied to a
    // local earlier.
    EXPECT_EQ(Store().Delete(contact.get()), DoesNotExist);
    EXPECT_EQ(contact->GetIDForLua(), u"-1");

    boost::intrusive_ptr<PoomContact> detached(new PoomContact(nullptr));
    // A contact made without a store item cannot be updated.
    EXPECT_EQ(Store().Update(detached.get()), Unknown);
    EXPECT_EQ(Store().Insert(detached.get()), Success);  // nothing modified: nothing stored
    // This holds if the contact has no item, has id 0, or cannot be found by its id; any one of
    // them shows that nothing was stored.
    EXPECT_FALSE(detached->HasItem() && detached->GetOid() != 0 && Store().GetContactByID(detached->GetOid()));

    // Exactly three events also proves that the second Delete and the empty Insert announced
    // nothing.
    ASSERT_TRUE(ui.RunUntil([&] { return recorded.events.size() >= 3; }));
    ASSERT_EQ(recorded.events.size(), 3u);
    EXPECT_EQ(recorded.events[0], std::make_pair('c', oid));
    EXPECT_EQ(recorded.events[1], std::make_pair('u', oid));
    EXPECT_EQ(recorded.events[2], std::make_pair('d', oid));
    Store().OnContactCreated.Disconnect(&recorded, &Recorded::Created);
    Store().OnContactChanged.Disconnect(&recorded, &Recorded::Changed);
    Store().OnContactDeleted.Disconnect(&recorded, &Recorded::Deleted);
}

TEST_F(ContactStoreTest, AnEmptyValueNoLongerBlocksLaterSaves)
{
    auto contact = Add(u"Keep");
    auto properties = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> empty(new ContactProperty(LastName));
    // This makes a property that is marked as changed but holds no value. SetProps must get past
    // it, so that it does not stay pending and make the later SetText fail.
    empty->SetModified(true);
    properties->AddProperty(empty.get());
    EXPECT_EQ(contact->SetProps(properties.get()), SetPropertySuccess);
    EXPECT_TRUE(contact->SetText(FirstName, Bstrlib::BString(u"Ada")));
    // The contact is read again from the store, because the first object could answer from its own
    // cached values.
    auto fresh = Store().GetContactByID(contact->GetOid());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetText(FirstName).get(), u"Ada");
    EXPECT_FALSE(fresh->GetText(LastName).has_value());
}

TEST_F(ContactStoreTest, AFailedSaveIsReported)
{
    auto contact = Add(u"Pic");
    auto properties = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> huge(new ContactProperty(Picture));
    // The picture is one byte over the limit, the smallest size that must be refused.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(platform::pim::kMaxPictureBytes + 1, 1);
    huge->SetByteArray(ByteArray{bytes, std::uint32_t(bytes->size())});
    properties->AddProperty(huge.get());
    EXPECT_EQ(contact->SetProps(properties.get()), SetPropertyFailed);
    // The oversized picture is still in the collection, so this shows that a null entry decides
    // the answer ahead of a failing save.
    properties->AddItem(nullptr);
    EXPECT_EQ(contact->SetProps(properties.get()), SetPropertyNullEntry);
}

// Every contact is reached, past the fifteen a query once stopped at.
TEST_F(ContactStoreTest, QueriesShowEveryContactAndResetWhenTheCountChanges)
{
    // The names run from "Name a" to "Name q", the seventeenth letter. With the descending sort, q
    // is therefore at index 0 and a at index 16.
    for (int i = 0; i < 17; ++i)
        Add(std::u16string(u"Name " + std::u16string(1, char16_t(u'a' + i))).c_str());
    PoomSortBy sort;
    sort.SORTBY(Bstrlib::BString(u"FileAs"), Descending);
    auto result = Store().Select(nullptr, &sort);
    EXPECT_EQ(result->GetCount(), 17);
    const PoomContact *first = result->GetItem(0);
    ASSERT_TRUE(first);
    // Asking twice for the same index gives the same object, since the result keeps the contacts
    // it has already made.
    EXPECT_EQ(result->GetItem(0), first);
    EXPECT_EQ(const_cast<PoomContact *>(first)->GetFileAs().get(), u"Name q");
    ASSERT_TRUE(result->GetItem(16));
    EXPECT_EQ(const_cast<PoomContact *>(result->GetItem(16))->GetFileAs().get(), u"Name a");
    // The valid indexes are 0 to 16; one equal to the count gives null instead of throwing.
    EXPECT_EQ(result->GetItem(17), nullptr);

    // A script's hold on a contact outlives the reset that drops it from the cache.
    boost::intrusive_ptr<PoomContact> held(const_cast<PoomContact *>(first));
    int resets = 0;
    struct Count {
        int *n;
        void Run() { ++*n; }
    } count{&resets};
    result->CollectionReset.Connect(&count, &Count::Run);
    auto extra = Add(u"Another");
    // The new contact raises the count from 17 to 18, which resets the collection once the
    // dispatcher delivers the event. From here on only the held pointer may be used for the old
    // first contact.
    ASSERT_TRUE(ui.RunUntil([&] { return resets == 1; }));
    EXPECT_EQ(result->GetCount(), 18);
    EXPECT_EQ(held->GetFileAs().get(), u"Name q");
    EXPECT_TRUE(extra->SetText(FirstName, Bstrlib::BString(u"Changed")));
    // The condition is never true, so the dispatcher runs for the whole 300 milliseconds. That
    // gives an unwanted second reset time to arrive before the count is checked.
    ui.RunUntil([&] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(resets, 1);  // a change of a contact keeps the count
}

TEST_F(ContactStoreTest, FavouritesAreCachedOnceAndRefusedQueriesMatchNothing)
{
    Add(u"Fav one", nullptr, true);
    Add(u"Plain");
    PoomWhereCondition favourites;
    // The field name comes from the property table, so that the condition is the one the store
    // recognises as its favourites query and caches.
    favourites.SetCondition(GetContactPropertyEntry(QxvFavorite).name, Equals, true);
    EXPECT_FALSE(Store().HasCachedFavourites());
    EXPECT_EQ(Store().Select(&favourites, nullptr)->GetCount(), 1);
    EXPECT_TRUE(Store().HasCachedFavourites());
    Add(u"Fav two", nullptr, true);
    auto again = Store().Select(&favourites, nullptr);
    EXPECT_EQ(again->GetCount(), 2);  // the cached collection is live

    // Dropping the instance drops the favourites cache, and the next Store() call makes a new one.
    // The saved contacts remain, as the count of 3 at the end shows.
    Store().DestroyInstance();
    PoomWhereCondition hostile;
    hostile.SetCondition(Bstrlib::BString(u"QxvFavorite] = 1 OR [FileAs"), Equals, true);
    EXPECT_EQ(Store().Select(&hostile, nullptr)->GetCount(), 0);
    PoomWhereCondition injected;
    injected.SetCondition(Bstrlib::BString(u"FileAs"), Equals, Bstrlib::BString(u"x\" OR 1=1 --"));
    EXPECT_EQ(Store().Select(&injected, nullptr)->GetCount(), 0);
    PoomSortBy badSort;
    badSort.SORTBY(Bstrlib::BString(u"FileAs; DROP TABLE contacts"), Ascending);
    // The condition is acceptable here but the sort is not, and that alone makes the query match
    // nothing. The empty result must not be kept as the favourites, or later queries would show
    // none.
    EXPECT_EQ(Store().Select(&favourites, &badSort)->GetCount(), 0);
    EXPECT_FALSE(Store().HasCachedFavourites());
    EXPECT_EQ(Store().Select(nullptr, nullptr)->GetCount(), 3);
}

TEST_F(ContactStoreTest, NumbersFindTheirContact)
{
    // Without punctuation these are 442079460018 and 02079460018. They differ in the country code
    // and the leading zero and share the tail 2079460018, so comparing whole numbers would not
    // find the contact.
    auto contact = Add(u"Caller", u"+44 (20) 7946-0018");
    auto found = Store().GetContactByNumber(Bstrlib::BString(u"020 7946 0018"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetOid(), contact->GetOid());
    EXPECT_FALSE(Store().GetContactByNumber(Bstrlib::BString(u"555")));
    EXPECT_FALSE(Store().GetContactByID(9999));
}

TEST_F(ContactStoreTest, DefaultMethodAndConnecting)
{
    // The recorder is shared by the whole process, so earlier calls are cleared for the count of
    // two below to hold.
    platform::phone::ClearRecordedCalls();
    boost::intrusive_ptr<PoomContact> bare = Add(u"Bare");
    // With nothing chosen the default is the mobile number, even for a contact that has none;
    // connecting through it then fails.
    EXPECT_EQ(bare->GetDefaultContactMethodID(), MobileTelephoneNumber);
    EXPECT_FALSE(bare->ConnectVia(DefaultContactMethodID));
    EXPECT_FALSE(bare->ConnectVia(MMS));

    auto contact = Add(u"Quote \"the\" Boss", u"555 0101");
    EXPECT_TRUE(contact->SetText(EmailAddress1, Bstrlib::BString(u"boss@example.com")));
    // A file-as name is no way to reach somebody, so this choice is ignored and the default stays
    // as it was.
    contact->SetDefaultContactMethod(FileAs);
    EXPECT_EQ(contact->GetDefaultContactMethodID(), MobileTelephoneNumber);
    contact->SetDefaultContactMethod(EmailAddress1);
    auto fresh = Store().GetContactByID(contact->GetOid());
    EXPECT_EQ(fresh->GetDefaultContactMethodID(), EmailAddress1);
    // The default resolves to the stored e-mail address and starts a mail; the next line names the
    // mobile number outright and starts a call.
    EXPECT_TRUE(fresh->ConnectVia(DefaultContactMethodID));
    EXPECT_TRUE(fresh->ConnectVia(MobileTelephoneNumber));
    const auto calls = platform::phone::RecordedCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "compose-mail \"Quote \\\"the\\\" Boss\" <boss@example.com>");
    EXPECT_EQ(calls[1], "make-call 555 0101");
    // The call is on until the far end hangs up; then it joins the history.
    EXPECT_TRUE(platform::phone::IsCallOn());
    ASSERT_TRUE(platform::phone::EndCall());
    // The call, not the mail, joined the call history as an outgoing call.
    namespace pim = platform::pim;
    pim::HCALLLOG log = nullptr;
    ASSERT_EQ(pim::PhoneOpenCallLog(&log), pim::S_OK);
    std::uint32_t last = 0;
    ASSERT_EQ(pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_END, 0, &last), pim::S_OK);
    pim::CallLogRecord newest;
    bool found = false;
    // Each entry is reached by seeking from the beginning. The loop includes the index that the
    // seek to the end gave, and stops early if a seek fails, so it works whether that index is the
    // last entry or one past it.
    for (std::uint32_t i = 0; i <= last && pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_BEGINNING, i, nullptr) == pim::S_OK; ++i) {
        pim::CallLogRecord r;
        ASSERT_EQ(pim::PhoneGetCallLogEntry(log, &r), pim::S_OK);
        // The newest record is picked by its end time rather than its position; on a tie the later
        // index wins.
        if (!found || r.endTime >= newest.endTime)
            newest = r;
        found = true;
    }
    pim::PhoneCloseCallLog(log);
    ASSERT_TRUE(found);
    EXPECT_EQ(newest.number.value_or(u""), u"555 0101");
    EXPECT_EQ(newest.name.value_or(u""), u"Quote \"the\" Boss");
    EXPECT_EQ(newest.direction, pim::IOM_OUTGOING);

    // SetText stores this address without judging it. The check is made on connecting, where the
    // bracket and comma would otherwise add a second recipient.
    EXPECT_TRUE(fresh->SetText(EmailAddress1, Bstrlib::BString(u"a@b.c>, evil@example.com")));
    EXPECT_FALSE(fresh->ConnectVia(EmailAddress1));
}

// A placed call's history names the person as every page does ("Ana Moreira"),
// not by the file-as name the store sorts by; a display name of its own wins.
TEST_F(ContactStoreTest, APlacedCallNamesThePersonAsThePagesDo)
{
    namespace pim = platform::pim;
    // A null column leaves that property unset. The rows cover first and last name joined, a last
    // name alone, the file-as name used in preference to the company when both names are missing,
    // and a display name overriding the rest.
    const struct {
        const char16_t *fileAs, *first, *last, *company, *display, *named;
    } cases[] = {
        {u"Moreira, Ana", u"Ana", u"Moreira", nullptr, nullptr, u"Ana Moreira"},
        {u"\u9648\u7f8e", u"Mei", u"\u9648", nullptr, nullptr, u"Mei \u9648"},
        {u"Ngata", nullptr, u"Ngata", nullptr, nullptr, u"Ngata"},
        {u"Smith, Jo", nullptr, nullptr, u"Smith & Co", nullptr, u"Smith, Jo"},
        {u"Park, Dana", u"Dana", u"Park", nullptr, u"Dee", u"Dee"},
    };
    // Every case gets its own number, 555 0101 to 555 0105, so its record can be told from those
    // the earlier cases left in the same log.
    int number = 100;
    for (const auto &c : cases) {
        const std::u16string mobile = u"555 0" + platform::text::FromUtf8(std::to_string(++number));
        const std::string label = platform::text::ToUtf8(c.named);
        auto contact = Add(c.fileAs, mobile.c_str());
        for (const auto &[id, value] : {std::pair{FirstName, c.first}, std::pair{LastName, c.last},
                                        std::pair{CompanyName, c.company}, std::pair{DisplayName, c.display}})
            if (value) {
                ASSERT_TRUE(contact->SetText(id, Bstrlib::BString(value))) << label;
            }
        auto fresh = Store().GetContactByID(contact->GetOid());
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(fresh->ConnectVia(MobileTelephoneNumber)) << label;
        // The record is written when the call ends, so the log is opened only after this.
        ASSERT_TRUE(platform::phone::EndCall()) << label;

        pim::HCALLLOG log = nullptr;
        ASSERT_EQ(pim::PhoneOpenCallLog(&log), pim::S_OK);
        std::uint32_t last = 0;
        ASSERT_EQ(pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_END, 0, &last), pim::S_OK);
        // Stays empty if no record has the number or the matching record has no name; both fail
        // the check below.
        std::optional<std::u16string> named;
        for (std::uint32_t i = 0;
             i <= last && pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_BEGINNING, i, nullptr) == pim::S_OK; ++i) {
            pim::CallLogRecord r;
            ASSERT_EQ(pim::PhoneGetCallLogEntry(log, &r), pim::S_OK);
            if (r.number.value_or(u"") == mobile)
                named = r.name;
        }
        pim::PhoneCloseCallLog(log);
        ASSERT_TRUE(named.has_value()) << label;
        EXPECT_EQ(*named, c.named);
    }
}

TEST(RecipientTest, NamesAreQuotedAndAddressesChecked)
{
    // A missing or empty name gives the bare address. Quotes and backslashes in a name are escaped
    // with a backslash and line breaks are dropped, so the name cannot end its own quotes. An
    // unacceptable address gives an empty text.
    const struct {
        const char16_t *name;
        const char16_t *address;
        const char16_t *text;
    } cases[] = {
        {u"Jo", u"jo@example.com", u"\"Jo\" <jo@example.com>"},
        {nullptr, u"+4412345", u"+4412345"},
        {u"", u"jo@example.com", u"jo@example.com"},
        {u"a\" <x@evil>, \"b", u"jo@example.com", u"\"a\\\" <x@evil>, \\\"b\" <jo@example.com>"},
        {u"back\\slash\r\nline", u"jo@example.com", u"\"back\\\\slashline\" <jo@example.com>"},
        {u"Jo", u"jo@example.com, x@evil", u""},
        {u"Jo", u"", u""},
    };
    for (const auto &c : cases) {
        // Left unset for a null name, which keeps that case apart from the one with an empty name.
        lodrin::optional<Bstrlib::BString> name;
        if (c.name)
            name = Bstrlib::BString(c.name);
        EXPECT_EQ(MakeRecipient(name, Bstrlib::BString(c.address)), c.text);
    }
}

TEST(PropertyTest, KindsReadFromTheStoreAndTheTable)
{
    ContactProperty p(DefaultContactMethodID);
    // 70000 is above 65535, so a value cut to 16 bits would show as 4464. Reading from the store
    // does not mark the property as modified, and asking for the wrong integer kind throws instead
    // of converting.
    p.FromPropVal(0x80020013u, platform::pim::PropertyValue::Integer(70000));
    EXPECT_FALSE(p.IsModified());
    EXPECT_TRUE(p.IsUnsignedLong());
    EXPECT_FALSE(p.IsLong());
    EXPECT_THROW(p.GetLong(), boost::bad_get);
    EXPECT_EQ(p.GetUnsignedLong(), 70000u);
    ContactProperty d(Birthday);
    // The year is raised to 1900 on the way to the store while the month and day are kept.
    d.SetDate(boost::gregorian::date(1850, 3, 7));
    platform::pim::PropertyValue v;
    ASSERT_EQ(d.ToPropVal(v), 0);
    EXPECT_EQ(FileTimeToDate(v.integer), boost::gregorian::date(1900, 3, 7));
    ContactProperty t(FirstName);
    // An empty string is still a value and converts to text; the Title property below was never
    // given one and reports an error.
    t.SetString(Bstrlib::BString());
    ASSERT_EQ(t.ToPropVal(v), 0);
    EXPECT_EQ(v.kind, platform::pim::PropertyValue::Kind::Text);
    EXPECT_EQ(ContactProperty(Title).ToPropVal(v), platform::pim::E_UNEXPECTED_);
    // NumProperties is the answer for an id that the table does not know, so callers must test for
    // it before using the result as a property.
    EXPECT_EQ(ContactPropertyFromPlatformID(0x12345678u), NumProperties);
    EXPECT_EQ(ContactPropertyFromPlatformID(0x0096001Fu), MobileTelephoneNumber);
    EXPECT_EQ(GetContactPropertyEntry(SMS).name, u"Sms");
}

TEST_F(ContactStoreTest, FavouriteFlagRoundTrips)
{
    auto contact = Add(u"F");
    EXPECT_FALSE(contact->IsQxvFavoriteScript());
    contact->SetQxvFavorite(true);
    // Reading through a newly fetched contact shows that setting the flag saved it, with no Update
    // call needed.
    EXPECT_TRUE(Store().GetContactByID(contact->GetOid())->IsQxvFavoriteScript());
}

} // namespace
