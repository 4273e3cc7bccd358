#pragma once
// The script module "contacts_database_svc": the contact store, contacts, their
// properties and pictures, conditions, query results and list generators.
#include "foundation/SwigModule.h"
#include "services/contacts/ContactProperty.h"
#include "services/contacts/PoomContact.h"
#include "swig/CountedValue.h"

#include <lua.hpp>

namespace Trelin::swig {

// The package.preload opener: installs the module into the state's globals.
int OpenContactsDatabaseModule(lua_State *state);

lodrin::swig::Module &ContactsModule();

void LinkContactsPropertyBinding();
void LinkContactsContactBinding();
void LinkContactsDatabaseBinding();

} // namespace Trelin::swig
