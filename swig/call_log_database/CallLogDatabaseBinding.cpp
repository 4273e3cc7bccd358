// Script classes "IDatabaseCallLogContact", "CallLogDatabase" and
// "CallLogWhereCondition": querying and deleting the call history.
#include "foundation/SwigBinding.h"
#include "services/calllog/CallLogDatabase.h"
#include "services/calllog/CallLogWhereCondition.h"
#include "services/database/ISortBy.h"
#include "swig/CountedValue.h"
#include "swig/ServiceBindings.h"
#include "swig/call_log_database/call_log_databaseluabindings.h"

namespace Trelin::swig {

// Empty on purpose: a call from elsewhere ties this object file, with its static registrations,
// into the link.
void LinkCallLogDatabaseBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::CallLogContact;
using Trelin::database::CallLogDatabase;
using Trelin::database::CallLogWhereCondition;
using Trelin::database::IDatabase;
using Trelin::database::IQueryResult;
using Trelin::database::ISortBy;
using Trelin::database::IWhereCondition;

// Takes the database as argument 1, a condition as argument 2 and a sort order as argument 3.
// Either of the last two may be nil, which reaches the C++ Select as a null pointer.
int Select(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<IDatabase<CallLogContact>>(L);
        // Asks for the concrete CallLogWhereCondition, not for the IWhereCondition interface that
        // is also declared below.
        auto *where = OptionalObjectArg<CallLogWhereCondition>(L, 2);
        auto *sort = OptionalObjectArg<ISortBy>(L, 3);
        // The query runs inside the lambda, so the reference it returns goes straight to
        // AdoptReference and on to the script, which then keeps the result alive.
        PushAdopted(L, AdoptReference<IQueryResult<CallLogContact>>([&] { return self->Select(where, sort); }));
        return 1;
    });
}

// The entry must be a real one: nil is refused like a wrong type.
template <auto Operation>
int EntryOperation(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<IDatabase<CallLogContact>>(L);
        auto *entry = OptionalObjectArg<CallLogContact>(L, 2);
        // OptionalObjectArg lets nil through as a null pointer, so the check has to be made here,
        // before Insert, Delete or Update is given the entry. The 2 is the entry's place on the
        // Lua stack, as the database itself is argument 1.
        if (!entry)
            RaiseInvalidArgument(L, 2);
        PushInteger16(L, (self->*Operation)(entry));
        return 1;
    });
}

// Only the integer form: any value is read as a whole number.
constexpr auto kSetCondition = static_cast<void (CallLogWhereCondition::*)(
    const Bstrlib::BString &, Trelin::database::Operator, int)>(&CallLogWhereCondition::SetCondition);

int Join(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<CallLogWhereCondition>(L);
        // Reads the operator alone and passes null as the second argument, so anything a script
        // adds after the operator is ignored.
        self->Join(ValueConvert<Trelin::database::BooleanOperator>::Get(L, 2), nullptr);
        return 0;
    });
}

// Declares the type by name, with no methods of its own, so that CallLogWhereCondition can list it
// as its base.
const TypeDeclaration<IWhereCondition> s_where(CallLogDatabaseModule(), "Trelin::database::IWhereCondition *");
const TypeDeclaration<ISortBy> s_sort(CallLogDatabaseModule(), "Trelin::database::ISortBy *");

// An interface without constructor or destructor. Scripts reach these methods through
// CallLogDatabase, and one template covers the three operations that take an entry.
const ClassBinding<IDatabase<CallLogContact>> s_database(CallLogDatabaseModule(), {
    .name = "IDatabaseCallLogContact",
    .pretty = "Trelin::database::IDatabase<Trelin::database::CallLogContact > *",
    .methods = {
        {"Select", &Select},
        {"Insert", &EntryOperation<&IDatabase<CallLogContact>::Insert>},
        {"Delete", &EntryOperation<&IDatabase<CallLogContact>::Delete>},
        {"Update", &EntryOperation<&IDatabase<CallLogContact>::Update>},
    },
});

// Base<> links this class to the interface, so that db:Select(...) works on a CallLogDatabase
// although Select expects an IDatabase. The type string repeats the pretty name of s_database
// exactly, including the space before the bracket; keep the two in step. LastNumberOfCalls shares
// its getter and setter with the methods.
const ClassBinding<CallLogDatabase> s_callLog(CallLogDatabaseModule(), {
    .name = "CallLogDatabase",
    .pretty = "Trelin::database::CallLogDatabase *",
    .constructor = Constructor<CallLogDatabase>,
    .destructor = DeleteObject<CallLogDatabase>,
    .methods = {
        {"DeleteAll", Method<&CallLogDatabase::DeleteAll>},
        {"GetLastNumberOfCalls", Integer16<&CallLogDatabase::GetLastNumberOfCalls>},
        {"SetLastNumberOfCalls", Method<&CallLogDatabase::SetLastNumberOfCalls>},
    },
    .attributes = {
        {"LastNumberOfCalls", Integer16<&CallLogDatabase::GetLastNumberOfCalls>,
         Method<&CallLogDatabase::SetLastNumberOfCalls>},
    },
    .bases = {Base<CallLogDatabase, IDatabase<CallLogContact>>(
        "Trelin::database::IDatabase<Trelin::database::CallLogContact > *")},
});

// SetCondition uses the cast pointer because the plain name is overloaded and would be ambiguous
// as a template argument. A script owns the condition it creates and passes it to Select as the
// second argument.
const ClassBinding<CallLogWhereCondition> s_condition(CallLogDatabaseModule(), {
    .name = "CallLogWhereCondition",
    .pretty = "Trelin::database::CallLogWhereCondition *",
    .constructor = Constructor<CallLogWhereCondition>,
    .destructor = DeleteObject<CallLogWhereCondition>,
    .methods = {
        {"SetCondition", Method<kSetCondition>},
        {"Join", &Join},
    },
    .bases = {Base<CallLogWhereCondition, IWhereCondition>("Trelin::database::IWhereCondition *")},
});

} // namespace

} // namespace Trelin::swig
