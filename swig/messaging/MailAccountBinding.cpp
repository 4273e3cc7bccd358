// Script classes "MailAccount", "IDatabaseMailAccount", "MailAccountDatabase" and
// "IQueryResultMailAccount": the device's mail accounts for the account list.
#include "foundation/SwigBinding.h"
#include "services/messaging/MailAccountDatabase.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/messaging/MailBindingHelpers.h"
#include "swig/messaging/messagingluabindings.h"

namespace Trelin::swig {

// The body is empty because the reference is what counts: a call from elsewhere keeps this file in
// the link, and its constants then register the classes during static initialisation.
void LinkMailAccountBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::IDatabase;
using Trelin::database::IQueryResult;
using Trelin::database::MailAccount;
using Trelin::database::MailAccountDatabase;

// Makes the log type known to the module without giving scripts a class for it; LogArg reads such
// objects.
const TypeDeclaration<Trelin::Log::IScopedLog> s_log(MessagingModule(), "Trelin::Log::IScopedLog *");

// A constructor has no self, so the log is argument 1. The database is not counted, unlike the
// query results it gives out.
int NewAccountDatabase(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *database = new MailAccountDatabase(LogArg(L, 1));
        // The last argument, true, makes the script the owner; DeleteObject in the class binding
        // matches the plain new above.
        PushObject(L, database, Type<MailAccountDatabase>::descriptor, true);
        return 1;
    });
}

// There is no constructor entry, so this class offers scripts no way to create an account.
const ClassBinding<MailAccount> s_account(MessagingModule(), {
    .name = "MailAccount",
    .pretty = "Trelin::database::MailAccount *",
    .destructor = DeleteObject<MailAccount>,
    .methods = {
        {"GetAccountName", Method<&MailAccount::GetAccountName>},
        {"GetUnreadMessages", Integer16<&MailAccount::GetUnreadMessages>},
    },
    .scriptType = &MailAccount::s_pvSwigType,
});

// The interface has neither constructor nor destructor here; scripts reach its methods through
// MailAccountDatabase, which names it as a base.
const ClassBinding<IDatabase<MailAccount>> s_database(MessagingModule(), {
    .name = "IDatabaseMailAccount",
    .pretty = "Trelin::database::IDatabase<Trelin::database::MailAccount > *",
    .methods = {
        {"Select", &Select<MailAccount>},
        {"Insert", &RecordOperation<MailAccount, &IDatabase<MailAccount>::Insert>},
        {"Delete", &RecordOperation<MailAccount, &IDatabase<MailAccount>::Delete>},
        {"Update", &RecordOperation<MailAccount, &IDatabase<MailAccount>::Update>},
    },
});

// It lists no methods of its own: Select, Insert, Delete and Update come from the base.
const ClassBinding<MailAccountDatabase> s_accounts(MessagingModule(), {
    .name = "MailAccountDatabase",
    .pretty = "Trelin::database::MailAccountDatabase *",
    .constructor = &NewAccountDatabase,
    .destructor = DeleteObject<MailAccountDatabase>,
    .bases = {Base<MailAccountDatabase, IDatabase<MailAccount>>(
        "Trelin::database::IDatabase<Trelin::database::MailAccount > *")},
    .scriptType = &MailAccountDatabase::s_pvSwigType,
});

// ReleaseCounted gives back the reference that Select adopted for the script. The event can be
// read as a method or as an attribute, and the null setter leaves the attribute read-only.
const ClassBinding<IQueryResult<MailAccount>> s_result(MessagingModule(), {
    .name = "IQueryResultMailAccount",
    .pretty = "Trelin::database::IQueryResult<Trelin::database::MailAccount > *",
    .destructor = &ReleaseCounted<IQueryResult<MailAccount>>,
    .methods = {{"GetQueryOutDated", DependentEvent<&IQueryResult<MailAccount>::QueryOutDated>}},
    .attributes = {{"QueryOutDated", DependentEvent<&IQueryResult<MailAccount>::QueryOutDated>, nullptr}},
    .bases = {Base<IQueryResult<MailAccount>, ICollection<MailAccount>>("ICollection<Trelin::database::MailAccount > *")},
});

} // namespace

} // namespace Trelin::swig
