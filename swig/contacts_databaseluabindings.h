#pragma once
// The script module "contacts_database_svc": the contact store, contacts, their
// properties and pictures, conditions, query results and list generators.
#include "foundation/SwigModule.h"
#include "services/contacts/ContactProperty.h"
#include "services/contacts/PoomContact.h"

#include <lua.hpp>

namespace Trelin::swig {

// The package.preload opener: installs the module into the state's globals.
int OpenContactsDatabaseModule(lua_State *state);

lodrin::swig::Module &ContactsModule();

// Every script object of a contact or a property holds one reference of its own.
void PushContactReference(lua_State *L, services::contacts::PoomContact *contact, int ownerIndex = 0);
void PushPropertyReference(lua_State *L, services::contacts::ContactProperty *property, int ownerIndex = 0);
void ReleaseContactReference(void *contact);
void ReleasePropertyReference(void *property);

void LinkContactsPropertyBinding();
void LinkContactsContactBinding();
void LinkContactsDatabaseBinding();

} // namespace Trelin::swig
