// Script classes "IDatabaseMailMessage", "MailDatabase", "IQueryResultMailMessage"
// and "MailQueryResult": one message store, its live queries and its upkeep.
#include "foundation/SwigBinding.h"
#include "services/messaging/MailDatabase.h"
#include "services/messaging/MailSortBy.h"
#include "services/messaging/MailWhereCondition.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/messaging/MailBindingHelpers.h"
#include "swig/messaging/messagingluabindings.h"

namespace Trelin::swig {

// Does nothing when run. Calling it ties this file into the program, so that the constants below
// exist and register their classes.
void LinkMailDatabaseBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::IDatabase;
using Trelin::database::IQueryResult;
using Trelin::database::ISortBy;
using Trelin::database::IWhereCondition;
using Trelin::database::MailDatabase;
using Trelin::database::MailMessage;
using Trelin::database::MailQueryResult;
using Trelin::database::MailSortBy;
using Trelin::database::MailWhereCondition;
using Trelin::database::MessageID;

// (store name, log): a store that cannot be opened raises the database's error.
int NewMailDatabase(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Arguments start at 1 because a constructor call carries no self. The converted name is a
        // local, so it outlives the construction below.
        const Bstrlib::BString name = ValueConvert<Bstrlib::BString>::Get(L, 1);
        // If the constructor throws, the language frees the storage and nothing is pushed. The
        // temporary log pointer lasts until the constructor has returned, so the log stays
        // referenced meanwhile.
        auto *database = new MailDatabase(name, LogArg(L, 2));
        // Ownership passes to the script here, and DeleteObject in the binding ends it.
        PushObject(L, database, Type<MailDatabase>::descriptor, true);
        return 1;
    });
}

// Both identifiers must be given.
int CompareIDs(lua_State *L)
{
    // Self is argument 1, so the identifiers are arguments 2 and 3. They are checked in turn: with
    // both nil, the error names argument 2 and the third is not looked at.
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<MailDatabase>(L);
        const MessageID *first = OptionalObjectArg<MessageID>(L, 2);
        // OptionalObjectArg lets nil through as a null pointer, so a required argument needs this
        // test. The dereference below relies on RaiseInvalidArgument not returning.
        if (!first)
            RaiseInvalidArgument(L, 2);
        const MessageID *second = OptionalObjectArg<MessageID>(L, 3);
        if (!second)
            RaiseInvalidArgument(L, 3);
        // Scripts get only true or false: lua_pushboolean turns any nonzero value into true.
        lua_pushboolean(L, self->CompareIDs(*first, *second));
        return 1;
    });
}

// (sort order): the sent items; the order may be nil.
int SelectSent(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<MailDatabase>(L);
        // This takes the mail sort order itself, whereas the shared Select accepts any ISortBy.
        // For nil a null pointer goes on to SelectSentMail.
        auto *sort = OptionalObjectArg<MailSortBy>(L, 2);
        // The result is counted, and the adopted reference becomes the script's, to be dropped by
        // ReleaseCounted when the script value goes.
        PushAdopted(L, AdoptReference<IQueryResult<MailMessage>>([&] { return self->SelectSentMail(sort); }));
        return 1;
    });
}

// Type names without script classes. Select reads its arguments as the two interfaces, and
// SelectSent reads MailSortBy, so these types have to be known to the module.
const TypeDeclaration<IWhereCondition> s_where(MessagingModule(), "Trelin::database::IWhereCondition *");
const TypeDeclaration<ISortBy> s_sort(MessagingModule(), "Trelin::database::ISortBy *");
const TypeDeclaration<MailWhereCondition> s_mailWhere(MessagingModule(), "Trelin::database::MailWhereCondition *");
const TypeDeclaration<MailSortBy> s_mailSort(MessagingModule(), "Trelin::database::MailSortBy *");

// The same templates serve the account database; only the record type differs. Insert, Delete and
// Update refuse a nil record, while Select accepts nil for both of its arguments.
const ClassBinding<IDatabase<MailMessage>> s_database(MessagingModule(), {
    .name = "IDatabaseMailMessage",
    .pretty = "Trelin::database::IDatabase<Trelin::database::MailMessage > *",
    .methods = {
        {"Select", &Select<MailMessage>},
        {"Insert", &RecordOperation<MailMessage, &IDatabase<MailMessage>::Insert>},
        {"Delete", &RecordOperation<MailMessage, &IDatabase<MailMessage>::Delete>},
        {"Update", &RecordOperation<MailMessage, &IDatabase<MailMessage>::Update>},
    },
});

// The table reads as a table.
// clang-format off
const ClassBinding<MailDatabase> s_mail(MessagingModule(), {
    .name = "MailDatabase",
    .pretty = "Trelin::database::MailDatabase *",
    .constructor = &NewMailDatabase,
    .destructor = DeleteObject<MailDatabase>,
    .methods = {
        {"Synchronize", Method<&MailDatabase::Synchronize>},
        {"SelectSent", &SelectSent},
        {"DeleteStore", Method<&MailDatabase::DeleteStore>},
        {"GetUnreadMessageCount", Integer16<&MailDatabase::GetUnreadMessageCount>},
        {"CompareIDs", &CompareIDs},
    },
    .bases = {Base<MailDatabase, IDatabase<MailMessage>>(
        "Trelin::database::IDatabase<Trelin::database::MailMessage > *")},
    .scriptType = &MailDatabase::s_pvSwigType,
});
// clang-format on

const char kResultPretty[] = "Trelin::database::IQueryResult<Trelin::database::MailMessage > *";

// The event appears under two names with one getter. With no setter, a script can use the event
// object but not replace it.
const ClassBinding<IQueryResult<MailMessage>> s_result(MessagingModule(), {
    .name = "IQueryResultMailMessage",
    .pretty = kResultPretty,
    .destructor = &ReleaseCounted<IQueryResult<MailMessage>>,
    .methods = {{"GetQueryOutDated", DependentEvent<&IQueryResult<MailMessage>::QueryOutDated>}},
    .attributes = {{"QueryOutDated", DependentEvent<&IQueryResult<MailMessage>::QueryOutDated>, nullptr}},
    .bases = {Base<IQueryResult<MailMessage>, ICollection<MailMessage>>("ICollection<Trelin::database::MailMessage > *")},
});

// Adds no methods; the outdated event comes from the base. Both bindings take the base's name from
// kResultPretty, so the spelling cannot come to differ between them.
const ClassBinding<MailQueryResult> s_mailResult(MessagingModule(), {
    .name = "MailQueryResult",
    .pretty = "Trelin::database::MailQueryResult *",
    .destructor = &ReleaseCounted<MailQueryResult>,
    .bases = {Base<MailQueryResult, IQueryResult<MailMessage>>(kResultPretty)},
    .scriptType = &MailQueryResult::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
