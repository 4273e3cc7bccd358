/*
 * Fills the "messaging_svc" script module through file-scope objects whose constructors run during
 * static initialisation: generator classes for accounts and messages, message type constants and
 * three free functions. They share the one module object that MessagingModule returns.
 * OpenMessagingModule later ties in the module's other binding files and opens the result into a
 * Lua state, so registration has to come before opening.
 */
#include "swig/messaging/messagingluabindings.h"

#include "foundation/SwigBinding.h"
#include "services/messaging/DraftKeeper.h"
#include "services/messaging/MailMessage.h"
#include "services/messaging/MessagingGenerators.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &MessagingModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("messaging_svc");
    return module;
}

namespace {

using namespace lodrin::swig;
using Trelin::database::MailAccount;
using Trelin::database::MailMessage;

const CommonServiceClasses s_common(MessagingModule());

// Standard C++ wants designated initialisers in the order of the struct's fields, so keep this
// order when editing.
const GeneratorBinding<MailAccount> s_accountGenerators(MessagingModule(), {
    .collection = "ICollectionMailAccount",
    .collectionPretty = "ICollection<Trelin::database::MailAccount > *",
    .base = "ItemGeneratorBaseMailAccount",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::database::MailAccount > *",
    .library = "LibraryGeneratorMailAccount",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::database::MailAccount > *",
    .serviceArguments = true,
});

const GeneratorBinding<MailMessage> s_messageGenerators(MessagingModule(), {
    .collection = "ICollectionMailMessage",
    .collectionPretty = "ICollection<Trelin::database::MailMessage > *",
    .base = "ItemGeneratorBaseMailMessage",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::database::MailMessage > *",
    .library = "LibraryGeneratorMailMessage",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::database::MailMessage > *",
    .serviceArguments = true,
});

const ConstantBinding s_types(MessagingModule(), {
    {"MessageType_Email", Trelin::database::Email},
    {"MessageType_SMS", Trelin::database::SMS},
    {"MessageType_MMS", Trelin::database::MMS},
    {"MessageType_Other", Trelin::database::Other},
});

// The text is read without a type check: a number gives its text, anything else
// but a string an empty one.
Bstrlib::BString GetRawAddress(Bstrlib::BString text) { return MailMessage::GetRawAddress(text); }

// Registered as a plain function: the text is its first argument and no message object is needed.
const FunctionBinding s_rawAddress(MessagingModule(), "MailMessage_GetRawAddress", Function<&GetRawAddress>);

// Compose's drafts, written off the UI thread (DraftKeeper); an empty value removes the name.
void KeepDraft(Bstrlib::BString name, Bstrlib::BString value)
{
    // Both texts are copied into temporaries that last only for this call; whatever a later write
    // needs must be held by the keeper.
    Trelin::database::DraftKeeper::Instance().Keep(std::u16string(name.view()), std::u16string(value.view()));
}

Bstrlib::BString ReadDraft(Bstrlib::BString name)
{
    return Bstrlib::BString(Trelin::database::DraftKeeper::Instance().Read(std::u16string(name.view())));
}

const FunctionBinding s_keepDraft(MessagingModule(), "DraftKeeper_Keep", Function<&KeepDraft>);
const FunctionBinding s_readDraft(MessagingModule(), "DraftKeeper_Read", Function<&ReadDraft>);

} // namespace

int OpenMessagingModule(lua_State *state)
{
    // These calls refer to each binding file, so the linker keeps its object file even from a
    // static library. Without one, that file's registrations could drop out and its classes be
    // absent.
    LinkMailAccountBinding();
    LinkMailDatabaseBinding();
    LinkMailMessageBinding();
    LinkMessageThreaderBinding();
    LinkThreadedMessageGeneratorBinding();
    LinkConversationListBinding();
    MessagingModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
