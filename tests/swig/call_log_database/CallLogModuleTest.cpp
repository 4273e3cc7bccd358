// The script module "call_log_database_svc" from Lua: constants, the store's
// result count, filtered queries, entries and their owners, the list's index
// errors, and null or out-of-range input that must give errors, never crashes.
#include "platform/phone/Calls.h"
#include "platform/pim/CallLog.h"
#include "platform/script/Script.h"
#include "services/calllog/CallLogDatabase.h"
#include "services/calllog/CallLogQueryResult.h"
#include "services/contacts/PoomDatabase.h"
#include "shell/ScriptStates.h"
#include "swig/ServiceBindings.h"
#include "swig/call_log_database/call_log_databaseluabindings.h"
#include "swig/machine_status/machine_statusluabindings.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using testsupport::RunChunk;
using Trelin::database::CallLogQueryResult;

// A fresh device folder, script state and ten known calls for each test. It is a plain struct, so
// ListState can build on it and a test decides when it is set up.
struct CallLogState {
    CallLogState()
    {
        // Members are built before this body runs, so the device folder is already in place.
        // Dropping a contact store left by an earlier test keeps its contents out of this one.
        Trelin::services::contacts::PoomDatabase::DestroyInstance();
        // Filling the log is a function of its own because ASSERT_TRUE returns from the function
        // it is in, which a constructor does not allow.
        ResetLog();
        EXPECT_EQ(script.Require("call_log_database_svc"), "");
    }
    ~CallLogState()
    {
        // The script's entries reach the contact store: they go first.
        script.Close();
        Trelin::services::contacts::PoomDatabase::DestroyInstance();
    }

    // Ten calls, most recent first: missed, incoming, outgoing, missed, ...;
    // the most recent one has no number.
    static void ResetLog()
    {
        ASSERT_TRUE(platform::pim::DeleteAllCallLogRecords());
        // Here i is the call's place in an unfiltered result, 0 being the latest. The call with i
        // = 9 gets the base start time and each following one starts 10000000 units later, so i =
        // 0 starts 9 steps after the base.
        for (int i = 9; i >= 0; --i) {
            platform::pim::CallLogRecord r;
            r.startTime = 130000000000000000ull + std::uint64_t(9 - i) * 10000000ull;
            r.endTime = r.startTime + 10000000ull;
            // The remainder gives 0 for missed, 1 for incoming and 2 for outgoing, so places 0, 3,
            // 6 and 9 are missed: the four that the filter test counts.
            r.direction = std::uint32_t(i % 3);
            // Only the ended flag is set, which is why an entry reports GetEnded() true and
            // GetConnected() false.
            r.flags = platform::pim::CALLLOG_ENDED;
            // The last digit equals the call's place, so "+49 555 3" is the entry at index 3 and
            // tests can tell entries apart by number.
            if (i != 0)
                r.number = u"+49 555 " + std::u16string(1, char16_t(u'0' + i));
            ASSERT_TRUE(platform::pim::AddCallLogRecord(r));
        }
    }

    std::string Eval(const std::string &expression) { return script.Eval(expression); }

    // Declared before the script state, so it is destroyed after it and the folder outlasts the
    // script's objects.
    ContentDeviceRoot root;
    testsupport::CoreScriptState script;
};

TEST(CallLogModuleTest, ConstantsAndGlobals)
{
    CallLogState s;
    // These filter values are one higher than the direction codes in the records: a missed call
    // has direction 0 but is asked for with 1, as 0 stands for all calls.
    EXPECT_EQ(s.Eval("CallLogWhereCondition_All"), "0");
    EXPECT_EQ(s.Eval("CallLogWhereCondition_Missed"), "1");
    EXPECT_EQ(s.Eval("CallLogWhereCondition_Incoming"), "2");
    EXPECT_EQ(s.Eval("CallLogWhereCondition_Outgoing"), "3");
    EXPECT_EQ(s.Eval("type(swig_type) .. type(swig_equals) .. type(swig_disown)"), "functionfunctionfunction");
    EXPECT_EQ(s.Eval("swig_type(CallLogDatabase())"), "Trelin::database::CallLogDatabase *");
    EXPECT_EQ(s.Eval("type(LibraryGeneratorCallLogContact)"), "function");
}

// Reading the count back cuts it to 16 bits: 65540 is 65536 + 4, so the script sees 4. The count
// also limits how many calls Select returns, and 0, the starting value, sets no limit.
TEST(CallLogModuleTest, ResultCountIsTheIntegerPartTruncatedTo16Bits)
{
    CallLogState s;
    ASSERT_EQ(RunChunk(s.script.L, "db = CallLogDatabase()"), "");
    EXPECT_EQ(s.Eval("db.LastNumberOfCalls"), "0");
    EXPECT_EQ(s.Eval("(function() db:SetLastNumberOfCalls(10.9) return db:GetLastNumberOfCalls() end)()"), "10");
    // The count is kept whole; only its way back to the script keeps 16 bits.
    EXPECT_EQ(s.Eval("(function() db.LastNumberOfCalls = 65540 return db.LastNumberOfCalls end)()"), "4");
    // The count is still 65540 here, more than the ten calls there are, so all ten come back. Had
    // the store itself kept only 16 bits, this would give 4.
    EXPECT_EQ(s.Eval("db:Select(nil, nil):GetCount()"), "10");
    EXPECT_EQ(s.Eval("(function() db.LastNumberOfCalls = 4 return db:Select():GetCount() end)()"), "4");
    // Two stores keep separate counts.
    EXPECT_EQ(s.Eval("CallLogDatabase().LastNumberOfCalls"), "0");
}

TEST(CallLogModuleTest, FilteredSelectAndEntries)
{
    CallLogState s;
    ASSERT_EQ(RunChunk(s.script.L, "db = CallLogDatabase() where = CallLogWhereCondition()"
                            " where:SetCondition('Filter', 0, CallLogWhereCondition_Missed)"
                            " missed = db:Select(where, nil)"),
              "");
    // The calls at places 0, 3, 6 and 9 match the filter.
    EXPECT_EQ(s.Eval("missed:GetCount()"), "4");
    EXPECT_EQ(s.Eval("swig_type(missed)"),
              "Trelin::database::IQueryResult<Trelin::database::CallLogContact > *");
    ASSERT_EQ(RunChunk(s.script.L, "e = missed:GetItem(0)"), "");
    EXPECT_EQ(s.Eval("tostring(e:IOMMissedCall()) .. tostring(e:IOMIncomingCall()) .. tostring(e:IOMOutgoingCall())"),
              "truefalsefalse");
    EXPECT_EQ(s.Eval("tostring(e:GetEnded()) .. tostring(e:GetConnected())"), "truefalse");
    EXPECT_EQ(s.Eval("e:GetNumber():HasValue()"), "false");  // the most recent call had no number
    // The second missed call stands at place 3 of the whole history, hence the number ending in 3.
    EXPECT_EQ(s.Eval("missed:GetItem(1):GetNumber():GetValue()"), "+49 555 3");
    // A call without a matching contact still returns a value object; it reports that it is empty
    // and gives nil, so scripts need not guard the call itself.
    EXPECT_EQ(s.Eval("e:GetPoomContact():HasValue()"), "false");
    EXPECT_EQ(s.Eval("e:GetPoomContact():GetValue()"), "nil");
    // A caller who is not among the contacts: the value stays readable after its
    // entry and the history that held it are gone, and one entry's is not changed
    // by another's.
    EXPECT_EQ(
        s.Eval("(function() local box = db:Select(where, nil):GetItem(0):GetPoomContact() collectgarbage()"
               " collectgarbage() local other = e:GetPoomContact()"
               " return tostring(box:HasValue()) .. tostring(box:GetValue()) .. tostring(other:HasValue()) end)()"),
        "falsenilfalse");
    EXPECT_EQ(s.Eval("swig_type(e:GetStartTime())"), "Trelin::Services::Time *");
    // A boolean value is read as 0: every call again.
    EXPECT_EQ(s.Eval("(function() where:SetCondition('Filter', 0, true) return db:Select(where):GetCount() end)()"),
              "10");
    // Index 10 is one past the last of the ten calls and gives nil, not an error.
    EXPECT_EQ(s.Eval("db:Select(nil):GetItem(10)"), "nil");
}

TEST(CallLogModuleTest, ErrorsReachTheScript)
{
    CallLogState s;
    ASSERT_EQ(RunChunk(s.script.L, "db = CallLogDatabase() where = CallLogWhereCondition() r = db:Select()"), "");
    // The whole error text is compared, so any added prefix would fail. A colon passes the object
    // as argument 1, while a dot does not: db:Select(r) fails on argument 2, but db.Select(where)
    // on argument 1.
    const struct {
        const char *code;
        const char *error;
    } cases[] = {
        {"where:SetCondition('Filter', 4, 1)", "Unexpected Operator"},
        {"where:SetCondition('Direction', 0, 1)", "Unexpected FieldName for CallLog Queries"},
        {"where:Join(0, CallLogWhereCondition())", "Join Condition Not Supported in CallLog Queries"},
        {"r.QueryOutDated = 1", "Attempt to set immutable variable: QueryOutDated"},
        {"db:Select(r)", "Invalid argument 2"},
        {"db.Select(nil)", "Invalid argument 1"},
        {"db.Select(where)", "Invalid argument 1"},
        {"db:Delete(nil)", "Invalid argument 2"},
        {"db:Insert(where)", "Invalid argument 2"},
        {"r:GetItem(0).GetNumber(nil)", "Invalid argument 1"},
        {"LibraryGeneratorCallLogContact(r, nil, 'lib', 1)", "Invalid argument 2"},
        {"LibraryGeneratorCallLogContact(db, nil, 'lib', 1)", "Invalid argument 1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunChunk(s.script.L, c.code), std::string(c.error)) << c.code;
    // Entries of the right type raise no script error here: Insert and Update return the code 5,
    // whereas the wrong types above stop the script.
    EXPECT_EQ(s.Eval("db:Insert(r:GetItem(0))"), "5");
    EXPECT_EQ(s.Eval("db:Update(r:GetItem(0))"), "5");
}

TEST(CallLogModuleTest, EntriesKeepTheirResultAlive)
{
    CallLogState s;
    // Two collections, because the first runs the finalizers and the second frees the objects
    // themselves. After that, only the entry can be keeping the result alive.
    ASSERT_EQ(RunChunk(s.script.L, "local r = CallLogDatabase():Select() e = r:GetItem(2) r = nil collectgarbage()"
                            " collectgarbage()"),
              "");
    // Place 2 gives 2 % 3 = 2, an outgoing call, so the entry still reads its own record.
    EXPECT_EQ(s.Eval("e:IOMOutgoingCall()"), "true");
    EXPECT_EQ(s.Eval("e:GetNumber():GetValue()"), "+49 555 2");
    // Letting go of the last entry also lets go of the result behind it, which must pass without
    // an error.
    ASSERT_EQ(RunChunk(s.script.L, "e = nil collectgarbage() collectgarbage()"), "");
}

TEST(CallLogModuleTest, DeleteFromScript)
{
    CallLogState s;
    ASSERT_EQ(RunChunk(s.script.L, "db = CallLogDatabase() r = db:Select()"), "");
    // The result r is not updated by a delete: it still hands out its entry 0, so the second call
    // names a record that is gone and returns 6 where the first returned 0.
    EXPECT_EQ(s.Eval("db:Delete(r:GetItem(0))"), "0");
    EXPECT_EQ(s.Eval("db:Delete(r:GetItem(0))"), "6");  // already gone
    // A new Select reads the log again and sees nine calls, while r still holds what it read
    // before.
    EXPECT_EQ(s.Eval("db:Select():GetCount()"), "9");
    EXPECT_EQ(s.Eval("(function() db:DeleteAll() return db:Select():GetCount() end)()"), "0");
}

TEST(CallLogModuleTest, MatchedContactOutlivesEntryAndResult)
{
    CallLogState s;
    platform::pim::CallLogRecord r;
    r.startTime = 140000000000000000ull;  // the most recent call, from a sample contact
    r.number = u"+351 912 345 678";
    ASSERT_TRUE(platform::pim::AddCallLogRecord(r));
    // The contact is kept in a global, while the database, result and entry are temporaries and
    // the box is cleared. After the collections the contact has to stand on its own.
    ASSERT_EQ(RunChunk(s.script.L, "local box = CallLogDatabase():Select():GetItem(0):GetPoomContact()"
                            " has = box:HasValue() contact = box:GetValue() box = nil"
                            " collectgarbage() collectgarbage()"),
              "");
    EXPECT_EQ(s.Eval("has"), "true");
    EXPECT_EQ(s.Eval("swig_type(contact)"), "Trelin::services::contacts::PoomContact *");
    ASSERT_EQ(RunChunk(s.script.L, "contact = nil collectgarbage() collectgarbage()"), "");
}

// The bundled calls page's script: its history under the page's filter, read
// again when the missed-call count changes; showing the missed calls clears that count.
TEST(CallLogModuleTest, BundledCallsPageTracesItsHistory)
{
    CallLogState s;
    TestUiDispatcher ui;
    // The ten calls made by the fixture are removed, so the page starts from an empty history and
    // its first line reports 0.
    platform::pim::DeleteAllCallLogRecords();
    Trelin::ScriptStates::RegisterPreloadModule(s.script.L, "machine_status_svc", &Trelin::swig::OpenMachineStatusModule);
    ASSERT_EQ(RunChunk(s.script.L, R"(
        lines = {}
        function trace(text) lines[#lines + 1] = text end
        local function event() return {connect = function() end} end
        _request = {NavigateInFrom = event(), NavigateOutTo = event(),
                    URL = {Parameters = {GetParameter = function(self, name) return name == "filter" and "missed" or "" end}}}
        -- No page's nodes here, so no keys' focus to give them.
        package.preload.focus = function() return {Attach = function() return {} end, Track = function() end} end
    )"),
              "");
    // The source folder comes from the environment, or else the current directory is used.
    std::ifstream file(std::string(std::getenv("TRELIN_SOURCE_DIR") ? std::getenv("TRELIN_SOURCE_DIR") : ".") +
                           "/content/device/Windows/Trelin/scripts/calls.lua",
                       std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the text empty. An empty script would load and run
    // without error, so this stops the test with a clear cause.
    ASSERT_FALSE(script.empty());
    // On failure the error message is on top of the stack, where the output picks it up; the same
    // holds for the call below.
    ASSERT_EQ(platform::script::LoadBuffer(s.script.L, script.data(), script.size(), "calls.lua"), 0) << lua_tostring(s.script.L, -1);
    ASSERT_EQ(lua_pcall(s.script.L, 0, 0, 0), 0) << lua_tostring(s.script.L, -1);
    EXPECT_EQ(s.Eval("lines[#lines]"), "calls: history missed 0, latest none, missed count 0");
    ASSERT_TRUE(platform::phone::ReceiveCall(u"+351 912 345 678", u"", platform::phone::IncomingCall::Missed));
    // The change arrives through the dispatcher, so its queue has to run until the page has traced
    // a second line.
    EXPECT_TRUE(ui.RunUntil([&] { return s.Eval("#lines") == "2"; }));
    EXPECT_EQ(s.Eval("lines[2]"), "calls: history missed 1, latest +351 912 345 678 (contact), missed count 0");
    EXPECT_EQ(s.Eval("MachineStatus().MissedCalls.Value"), "0");
}

// The list methods, on a result the store made, handed to the script as its
// concrete class (with a reference of the script's own).
struct ListState : CallLogState {
    ListState()
    {
        Trelin::database::CallLogDatabase db;
        // detach gives up the smart pointer's reference without dropping it, so the result
        // outlives both the pointer and the local database. The cast to the concrete class makes
        // the list methods available to the script.
        auto *result = static_cast<CallLogQueryResult *>(db.Select(nullptr, nullptr).detach());
        // The release function is handed over with the object, so the detached reference is
        // dropped when Lua collects the value.
        lodrin::swig::PushReleased(script.L, result, lodrin::swig::Type<CallLogQueryResult>::descriptor,
                                   &Trelin::swig::ReleaseCounted<CallLogQueryResult>, result);
        lua_setglobal(script.L, "list");
    }
};

TEST(CallLogModuleTest, ListIndexesAndEnds)
{
    ListState s;
    EXPECT_EQ(s.Eval("list:size()"), "10");
    // The script receives -1 here, so this number is of no use as an upper bound for an index.
    EXPECT_EQ(s.Eval("list:max_size()"), "-1");
    EXPECT_EQ(s.Eval("list:empty()"), "false");
    EXPECT_EQ(s.Eval("list:__getitem(0):IOMMissedCall()"), "true");
    // 9.9 is cut to 9, the last valid index; rounded to 10 it would raise the index error checked
    // below.
    EXPECT_EQ(s.Eval("list:__getitem(9.9):GetNumber():GetValue()"), "+49 555 9");
    EXPECT_EQ(s.Eval("list:back():GetNumber():GetValue()"), "+49 555 9");
    EXPECT_EQ(s.Eval("swig_equals(list:front(), list:GetItem(0))"), "true");
    // The two ways to read differ: __getitem raises an error for an index outside 0 to 9, while
    // GetItem gives nil.
    EXPECT_EQ(RunChunk(s.script.L, "list:__getitem(-1)"), "SWIG_IndexError:in vector::__getitem__()");
    EXPECT_EQ(RunChunk(s.script.L, "list:__getitem(10)"), "SWIG_IndexError:in vector::__getitem__()");
    // An index equal to the size is refused as well: __setitem replaces entries and never appends.
    EXPECT_EQ(RunChunk(s.script.L, "list:__setitem(10, list:front())"), "SWIG_IndexError:in vector::__setitem__()");
    // The list is argument 1 and the index argument 2, so the nil entry is argument 3.
    EXPECT_EQ(RunChunk(s.script.L, "list:__setitem(0, nil)"), "Invalid argument 3");
    EXPECT_EQ(s.Eval("list:GetItem(-1)"), "nil");
    EXPECT_EQ(s.Eval("list:GetCount()"), "10");
}

TEST(CallLogModuleTest, EmptyListGivesNilAndChangesNothing)
{
    ListState s;
    // The first entry is taken before the list is cleared, so the last check can show that it
    // survives.
    ASSERT_EQ(RunChunk(s.script.L, "keep = list:front() list:clear()"), "");
    EXPECT_EQ(s.Eval("list:empty()"), "true");
    // front and back of an empty native vector are undefined, so the nil here depends on the empty
    // list being caught first.
    EXPECT_EQ(s.Eval("list:front()"), "nil");
    EXPECT_EQ(s.Eval("list:back()"), "nil");
    // Removing from an empty list does nothing, even twice, and the size stays at 0 and does not
    // wrap round.
    EXPECT_EQ(RunChunk(s.script.L, "list:pop_back() list:pop_back()"), "");
    EXPECT_EQ(s.Eval("list:size()"), "0");
    // An entry taken out of the list stays with its result.
    EXPECT_EQ(s.Eval("keep:IOMMissedCall()"), "true");
}

TEST(CallLogModuleTest, EntriesAddedByScriptsAreCopiedIn)
{
    ListState s;
    // Two entries are appended at indexes 10 and 11 and one replaces index 0, so the size becomes
    // 10 + 2 = 12. The result they came from is collected before the checks, so the list cannot
    // depend on the script still holding it.
    ASSERT_EQ(RunChunk(s.script.L, "local other = CallLogDatabase():Select(nil, nil)"
                            " list:AddItem(other:GetItem(1)) list:push_back(other:GetItem(2))"
                            " list:__setitem(0, other:GetItem(3)) other = nil collectgarbage() collectgarbage()"),
              "");
    EXPECT_EQ(s.Eval("list:size()"), "12");
    EXPECT_EQ(s.Eval("list:__getitem(10):GetNumber():GetValue()"), "+49 555 1");
    EXPECT_EQ(s.Eval("list:__getitem(11):GetNumber():GetValue()"), "+49 555 2");
    EXPECT_EQ(s.Eval("list:__getitem(0):GetNumber():GetValue()"), "+49 555 3");
    EXPECT_EQ(RunChunk(s.script.L, "list:AddItem(nil)"), "Invalid argument 2");
    // Collecting the list now releases its own entries and the added ones together, which must
    // raise no error.
    EXPECT_EQ(RunChunk(s.script.L, "list = nil collectgarbage() collectgarbage()"), "");
}

} // namespace
