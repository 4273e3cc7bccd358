#pragma once
// The script module "messaging_svc": mail accounts, mail stores and their live
// queries, messages, SMS conversations and the generators that list them.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &MessagingModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenMessagingModule(lua_State *state);

// One per binding file of the module (see OpenMessagingModule).
void LinkMailAccountBinding();
void LinkMailDatabaseBinding();
void LinkMailMessageBinding();
void LinkMessageThreaderBinding();
void LinkThreadedMessageGeneratorBinding();
void LinkConversationListBinding();

} // namespace Trelin::swig
