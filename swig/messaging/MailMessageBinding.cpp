// Script classes "MailMessage", "MessageID", "MessageType" and the boxed size
// "ULONG *": one message of a store as the pages read and mark it.
#include "foundation/SwigBinding.h"
#include "services/common/Time.h"
#include "services/messaging/MailMessage.h"
#include "shell/Shell.h"
#include "shell/ShellLocation.h"
#include "swig/ServiceBindings.h"
#include "swig/messaging/messagingluabindings.h"

#include <cstdint>

namespace Trelin::swig {

// Left empty: it exists to be referred to, which brings this file's registering constants into the
// program.
void LinkMailMessageBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::MailMessage;
using Trelin::database::MessageID;
using Trelin::database::MessageType;
using Trelin::Services::Time;

// A size handed to scripts as a value of its own, not as a number.
struct ULongBox {
    // Unsigned and 32 bits wide, so it holds sizes up to 4294967295.
    std::uint32_t value;
};

// Wraps the message's own time value in the Time type that is declared to the module. As a free
// function taking the message by reference, it is bound with Function, not Method.
Time GetTimeReceived(MailMessage &message) { return Time(message.GetTimeReceived()); }

int GetSize(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<MailMessage>(L);
        // The braces forbid a narrowing conversion: if GetSize came to return a wider type, this
        // line would stop compiling instead of cutting the size short.
        auto *box = new ULongBox{self->GetSize()};
        // The box is passed twice, first as the object and then as the argument of its release
        // function. ULongBox has a type declaration but no class binding, so no destructor is
        // registered for it and the deleter must be given here.
        PushReleased(L, box, Type<ULongBox>::descriptor, &DeleteObject<ULongBox>, box);
        return 1;
    });
}

// The shell hears of the destination first (e-mail and SMS only), then the
// message opens.
void ShowMessageInShell(MailMessage &message)
{
    // Read once, before anything is notified. For a type other than Email or SMS neither branch
    // runs, and the message opens without a navigation event.
    const MessageType type = message.GetMessageType();
    if (type == Trelin::database::Email)
        Trelin::Services::Shell::GetOnNavigateTo()->invoke(
            static_cast<std::int32_t>(Trelin::Services::ShellLocation::EmailReadMessage));
    else if (type == Trelin::database::SMS)
        Trelin::Services::Shell::GetOnNavigateTo()->invoke(
            static_cast<std::int32_t>(Trelin::Services::ShellLocation::MessagingReadMessage));
    // Runs for all types and comes last, so that listeners know the destination before the message
    // is shown.
    message.ShowMessageInShell();
}

// GetTimeReceived returns this type, so the module must know its name even though this file gives
// it no class.
const TypeDeclaration<Time> s_time(MessagingModule(), "Trelin::Services::Time *");
// Supplies the descriptor name for the boxes that GetSize pushes.
const TypeDeclaration<ULongBox> s_ulong(MessagingModule(), "ULONG *");

// The table reads as a table.
// clang-format off
const ClassBinding<MailMessage> s_message(MessagingModule(), {
    .name = "MailMessage",
    .pretty = "Trelin::database::MailMessage *",
    .destructor = DeleteObject<MailMessage>,
    .methods = {
        {"GetMessageType", Method<&MailMessage::GetMessageType>},
        {"GetSender", Method<&MailMessage::GetSender>},
        {"GetSenderAddress", Method<&MailMessage::GetSenderAddress>},
        {"GetReceiver", Method<&MailMessage::GetReceiver>},
        {"GetSubject", Method<&MailMessage::GetSubject>},
        {"GetBody", Method<&MailMessage::GetBody>},
        {"IsBodyPlainText", Method<&MailMessage::IsBodyPlainText>},
        {"IsBodyHTML", Method<&MailMessage::IsBodyHTML>},
        {"GetTimeReceived", Function<&GetTimeReceived>},
        {"GetSize", &GetSize},
        {"ShowMessageInShell", Function<&ShowMessageInShell>},
        {"GetID", Method<&MailMessage::GetID>},
        {"GetUnread", Method<&MailMessage::GetUnread>},
        {"IsFromMe", Method<&MailMessage::IsFromMe>},
        {"SetUnread", Method<&MailMessage::SetUnread>},
    },
    .attributes = {
        {"Unread", Method<&MailMessage::GetUnread>, Method<&MailMessage::SetUnread>},
    },
    .scriptType = &MailMessage::s_pvSwigType,
});
// clang-format on

const ClassBinding<MessageID> s_id(MessagingModule(), {
    .name = "MessageID",
    .pretty = "Trelin::database::MessageID *",
    .constructor = Constructor<MessageID>,
    .destructor = DeleteObject<MessageID>,
    .scriptType = &MessageID::s_pvSwigType,
});

// Has a destructor but no constructor or methods, so a script can hold a message type but not
// create one through this class.
const ClassBinding<MessageType> s_type(MessagingModule(), {
    .name = "MessageType",
    .pretty = "Trelin::database::MessageType *",
    .destructor = DeleteObject<MessageType>,
});

} // namespace

} // namespace Trelin::swig
