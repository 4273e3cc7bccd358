/*
 * Creates the contact script module on first use, so static registrations in other files can join
 * it, and opens it in a Lua state.
 */
#include "swig/contacts_database/contacts_databaseluabindings.h"

#include "foundation/SwigBinding.h"

namespace Trelin::swig {

lodrin::swig::Module &ContactsModule()
{
    static lodrin::swig::Module module("contacts_database_svc");
    return module;
}

int OpenContactsDatabaseModule(lua_State *state)
{
    LinkContactsPropertyBinding();
    LinkContactsContactBinding();
    LinkContactsDatabaseBinding();
    ContactsModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
