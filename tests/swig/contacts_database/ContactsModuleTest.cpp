// The contacts script module as page scripts use it.
#include <gtest/gtest.h>

#include "tests/services/contacts/ContactFixture.h"

#include "platform/pim/ContactStore.h"
#include "platform/script/Script.h"
#include "shell/ScriptStates.h"
#include "swig/contacts_database/contacts_databaseluabindings.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/ScriptRun.h"

using testsupport::RunChunk;

namespace {

// Drives the contacts script module from Lua over the contact store that the base fixture
// supplies. Tests add contacts natively, run a chunk that leaves its results in Lua globals, and
// then read those globals back as text through Eval, so each chunk has to run before the checks
// that depend on it. Scripts and native code work on the same store, which lets a change on one
// side be checked from the other. Tests of store events run the ui loop until a condition holds.
// Other tests pin down error texts, object lifetimes and numbers cut to 16 bits.
class ContactsModuleTest : public ContactFixture {
protected:
    // Require gives an empty string on success. Fatal assertions cannot be used in a constructor,
    // so a failed load is recorded here and the test body still runs.
    ContactsModuleTest() { EXPECT_EQ(script.Require("contacts_database_svc"), ""); }

    std::string Eval(const std::string &expression) { return script.Eval(expression); }

    testsupport::CoreScriptState script;
    // Must stay below script: members are initialised in declaration order, and this copies the
    // pointer out of it.
    lua_State *L = script.L;
};

TEST_F(ContactsModuleTest, ConstantsAndTheSingleton)
{
    EXPECT_EQ(Eval("ContactPropertyID_ID"), "0");
    EXPECT_EQ(Eval("ContactPropertyID_Ringtone"), "23");
    EXPECT_EQ(Eval("ContactPropertyID_Birthday"), "57");
    EXPECT_EQ(Eval("ContactPropertyID_QxvFavorite"), "69");
    // The count is one past the highest id checked above, 69, which makes 70 the first value that
    // ContactProperty refuses in a later test.
    EXPECT_EQ(Eval("ContactPropertyID_NumProperties"), "70");
    // Two separate userdata compare equal with == only through an __eq metamethod, so the operator
    // is checked as well as swig_equals.
    EXPECT_EQ(Eval("ContactDatabase_Instance() == ContactDatabase_Instance()"), "true");
    EXPECT_EQ(Eval("swig_equals(ContactDatabase_Instance(), ContactDatabase_Instance())"), "true");
}

TEST_F(ContactsModuleTest, ContactsAreWrittenReadAndDeletedFromScripts)
{
    Add(u"Lovelace, Ada", u"555 0101");
    // The names are Lua globals on purpose, because every Eval below runs as its own chunk and
    // could not see locals. FileAs is read before the contact is changed.
    ASSERT_EQ(RunChunk(L, R"(
        db = ContactDatabase_Instance()
        result = db:Select(nil, nil)
        c = result:GetItem(0)
        name = c.FileAs
        c:SetTitle(nil)
        c.FirstName = 'Ada'
        id = c.ID
    )"), "");
    EXPECT_EQ(Eval("result:GetCount()"), "1");
    EXPECT_EQ(Eval("name:HasValue()"), "true");
    EXPECT_EQ(Eval("name:GetValue()"), "Lovelace, Ada");
    // SetTitle(nil) stores an empty text instead of removing the value, so Title has a value of ""
    // while the unwritten MiddleName has none.
    EXPECT_EQ(Eval("c.Title:HasValue()"), "true");
    EXPECT_EQ(Eval("c.Title:GetValue()"), "");
    EXPECT_EQ(Eval("c.MiddleName:HasValue()"), "false");
    EXPECT_EQ(Eval("db:GetContactByID(id).FirstName:GetValue()"), "Ada");
    // The number was stored as '555 0101' and is found without the space, so the lookup does not
    // depend on that spacing.
    EXPECT_EQ(Eval("db:GetContactByNumber('5550101').ID == id"), "true");
    EXPECT_EQ(Eval("db:GetContactByNumber('999')"), "nil");
    // An id that is not a number is answered with nil, like an unknown phone number, and raises no
    // error.
    EXPECT_EQ(Eval("db:GetContactByID('not a number')"), "nil");
    EXPECT_EQ(Eval("c.Anniversary"), "nil");
    EXPECT_EQ(Eval("c:Delete()"), "0");
    // A second delete reports a failure code instead of raising. Scripts see it as a signed 32-bit
    // number, so 0x80070057 has to be cast and reads as -2147024809.
    EXPECT_EQ(Eval("c:Delete()"), std::to_string(std::int32_t(0x80070057)));
    // The script object stays usable after its contact is gone; its id then reads -1.
    EXPECT_EQ(Eval("c.ID"), "-1");
}

TEST_F(ContactsModuleTest, ImmutableAttributesAndBadArguments)
{
    Add(u"X");
    ASSERT_EQ(RunChunk(L, "c = ContactDatabase_Instance():Select(nil, nil):GetItem(0)"), "");
    // RunChunk returns the error text of a chunk, or an empty string when it ran without error.
    EXPECT_EQ(RunChunk(L, "c.ID = '5'"), "Attempt to set immutable variable: ID");
    EXPECT_EQ(RunChunk(L, "c.DisplayName = 'x'"), "Attempt to set immutable variable: DisplayName");
    EXPECT_EQ(RunChunk(L, "ContactDatabase_Instance().OnContactDeleted = 1"),
              "Attempt to set immutable variable: OnContactDeleted");
    // Assigning to an unknown name gives '<nil>' in place of a message, which differs both from
    // the immutable attributes above and from the empty string of success.
    EXPECT_EQ(RunChunk(L, "c.NoSuchThing = 1"), "<nil>");
    // Called with a dot, so the nil takes the place of the object itself, which is argument 1.
    // With a colon the object is passed implicitly and the first written argument counts as 2, as
    // in the GetProps line below.
    EXPECT_EQ(RunChunk(L, "c.GetFileAs(nil)"), "Invalid argument 1");
    EXPECT_EQ(RunChunk(L, "c.GetFileAs(ContactWhereCondition())"), "Invalid argument 1");
    EXPECT_EQ(RunChunk(L, "c:GetProps(nil)"), "Invalid argument 2");
    EXPECT_EQ(RunChunk(L, "c:SetBirthday(nil)"), "Invalid argument 2");
    EXPECT_EQ(RunChunk(L, "ContactDatabase_Instance():Insert(nil)"), "Invalid argument 2");
    // Property ids run from 0 to 69, so the values just outside both ends are tried.
    EXPECT_EQ(RunChunk(L, "ContactProperty(70)"), "Invalid argument 1");
    EXPECT_EQ(RunChunk(L, "ContactProperty(-1)"), "Invalid argument 1");
    // An index past the end is no error: the chunk finishes normally and the item is nil.
    EXPECT_EQ(RunChunk(L, "ContactDatabase_Instance():Select(nil, nil):GetItem(99)"), "");
    EXPECT_EQ(Eval("ContactDatabase_Instance():Select(nil, nil):GetItem(99)"), "nil");
}

TEST_F(ContactsModuleTest, NumbersAreTruncatedTo16Bits)
{
    auto contact = Add(u"Big");
    contact->SetDefaultContactMethod(Trelin::services::contacts::MobileTelephoneNumber);
    // The index is a computed number that comes to exactly 0. The script keeps p after adding it
    // to the collection, and GetProps fills that same property, so its value can be read from p
    // afterwards without fetching it from props.
    ASSERT_EQ(RunChunk(L, R"(
        c = ContactDatabase_Instance():Select(nil, nil):GetItem(2.75 - 2.75)
        props = ContactPropertyCollection_CreateInstance()
        p = ContactProperty(ContactPropertyID_DefaultContactMethodID)
        props:AddProperty(p)
        before = p:HasValue()
        r = c:GetProps(props)
    )"), "");
    EXPECT_EQ(Eval("before"), "false");
    EXPECT_EQ(Eval("r"), "0");
    // The platform id 0x0096001F: only its low 16 bits reach the script.
    EXPECT_EQ(Eval("p:GetUnsignedLong()"), "31");
    // The value is held as an unsigned number, and reading it as another type raises an error
    // instead of converting it.
    EXPECT_EQ(RunChunk(L, "p:GetLong()"), "boost::bad_get: failed value get using boost::get");
}

TEST_F(ContactsModuleTest, ADeletedIdReachesScriptsWithItsLow16Bits)
{
    // The next contact gets object id 65,541 (65,536 + 5).
    std::string error;
    const auto store = platform::pim::ContactStore::Open(error);
    ASSERT_TRUE(store) << error;
    // Has to come before Add, since it decides the id of the next contact created.
    ASSERT_TRUE(store->SetNextOid(65541));
    auto contact = Add(u"Far");
    ASSERT_EQ(contact->GetOid(), 65541);

    std::int32_t nativeId = 0;
    // A native listener beside the script one, so that both views of the same deletion can be
    // compared.
    struct Native {
        std::int32_t *seen;
        void Run(int oid) { *seen = oid; }
    } native{&nativeId};
    Store().OnContactDeleted.Connect(&native, &Native::Run);
    // The id is saved before the deletion, because a deleted contact no longer reports its own.
    ASSERT_EQ(RunChunk(L, R"(
        db = ContactDatabase_Instance()
        c = db:Select(nil, nil):GetItem(0)
        id = c.ID
        db.OnContactDeleted:connect(function(oid) deleted = oid end)
    )"), "");
    EXPECT_EQ(Eval("id"), "65541");
    EXPECT_EQ(Eval("db:Delete(c)"), "0");
    // The global deleted stays nil until the script handler has run, so the loop waits for the
    // notification instead of assuming it arrived during Delete.
    EXPECT_TRUE(ui.RunUntil([&] { return Eval("deleted") != "nil"; }));
    EXPECT_EQ(Eval("deleted"), "5");
    // Native handlers keep the whole id.
    EXPECT_EQ(nativeId, 65541);
    // The listener is a local object that the store reaches by pointer, so it is disconnected
    // before it goes out of scope.
    Store().OnContactDeleted.Disconnect(&native, &Native::Run);
}

TEST_F(ContactsModuleTest, CollectionsKeepTheirPropertiesAndEmptyOnesAreCleared)
{
    // The property objects are temporaries that no Lua variable holds. The forced collection would
    // destroy them if props did not keep them alive. Positions start at 0, so GetItem(1) is the
    // second one added, with id 4.
    ASSERT_EQ(RunChunk(L, R"(
        props = ContactPropertyCollection_CreateInstance()
        props:AddProperty(ContactProperty(2))
        props:AddItem(ContactProperty(4))
        props:AddProperty(ContactProperty(21))
        collectgarbage('collect')
        count = props:GetCount()
        id = props:GetItem(1):GetPropertyID()
    )"), "");
    EXPECT_EQ(Eval("count"), "3");
    EXPECT_EQ(Eval("id"), "4");
    ASSERT_EQ(RunChunk(L, R"(
        c = nil
        db = ContactDatabase_Instance()
    )"), "");
    Add(u"Holder", u"123 456");
    // The contact has only a name and a number, so properties 2, 4 and 21 come back without values
    // and the clearing takes the count from 3 to 0.
    ASSERT_EQ(RunChunk(L, R"(
        c = db:Select(nil, nil):GetItem(0)
        c:GetProps(props)
        props:ClearEmptyProperties()
        left = props:GetCount()
    )"), "");
    EXPECT_EQ(Eval("left"), "0");
}

TEST_F(ContactsModuleTest, ContactsOutliveTheirResultAndTheirEvent)
{
    int created = 0;
    struct Count {
        int *n;
        void Run(Trelin::services::contacts::PoomContact *) { ++*n; }
    } count{&created};
    Store().OnContactCreated.Connect(&count, &Count::Run);
    Add(u"First");
    // The first contact's own notification is over before the script listens.
    ASSERT_TRUE(ui.RunUntil([&] { return created == 1; }));
    Store().OnContactCreated.Disconnect(&count, &Count::Run);
    // The result of Select is never stored, so the collection can free it while c lives on. The
    // creation handler stores its argument in a global, to be used after the event is over.
    ASSERT_EQ(RunChunk(L, R"(
        db = ContactDatabase_Instance()
        kept = nil
        created = nil
        db.OnContactCreated:connect(function(contact) kept = contact end)
        db.OnContactDeleted:connect(function(id) deleted = id end)
        c = db:Select(nil, nil):GetItem(0)
        collectgarbage('collect')
    )"), "");
    EXPECT_EQ(Eval("c.FileAs:GetValue()"), "First");
    auto second = Add(u"Second");
    ASSERT_TRUE(ui.RunUntil([&] { return Eval("kept ~= nil") == "true"; }));
    // Collects again once the event has finished, so that only the reference in kept can hold the
    // contact.
    ASSERT_EQ(RunChunk(L, "collectgarbage('collect')"), "");
    EXPECT_EQ(Eval("kept.FileAs:GetValue()"), "Second");
    EXPECT_EQ(Store().Delete(second.get()), Trelin::database::Success);
    ASSERT_TRUE(ui.RunUntil([&] { return Eval("deleted") != "nil"; }));
    // The deleted contact was the second one, so the object taken from the earlier result still
    // reads its own name.
    EXPECT_EQ(Eval("c.FileAs:GetValue()"), "First");
}

TEST_F(ContactsModuleTest, ConditionsFromScripts)
{
    Add(u"Fav", nullptr, true);
    Add(u"Plain");
    // The first two conditions match one contact each. The third puts brackets and a further
    // condition into the field name; Select then gives a result with no rows, and no error is
    // raised.
    ASSERT_EQ(RunChunk(L, R"(
        w = ContactWhereCondition()
        w:SetCondition('QxvFavorite', Operator_Equals, true)
        favourites = ContactDatabase_Instance():Select(w, nil):GetCount()
        v = ContactWhereCondition()
        v:SetCondition('FileAs', Operator_Equals, 'Plain')
        plain = ContactDatabase_Instance():Select(v, nil):GetCount()
        bad = ContactWhereCondition()
        bad:SetCondition('FileAs] = 1 OR [FileAs', Operator_Equals, 1)
        refused = ContactDatabase_Instance():Select(bad, nil):GetCount()
    )"), "");
    EXPECT_EQ(Eval("favourites"), "1");
    EXPECT_EQ(Eval("plain"), "1");
    EXPECT_EQ(Eval("refused"), "0");
    EXPECT_EQ(RunChunk(L, "w:SetCondition('FileAs', 0)"), "No matching function for overloaded 'IWhereCondition_SetCondition'");
    // The condition class is the core module's: Join takes a shared condition handle,
    // which no script can make, so a plain condition is refused.
    EXPECT_EQ(RunChunk(L, "w:Join(BooleanOperator_Or, v)"), "Invalid argument 3");
}

} // namespace
