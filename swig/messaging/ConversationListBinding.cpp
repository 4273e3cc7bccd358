// Script class "TextConversations": the text-message conversations, one per
// person, each as its newest text, newest first; a list generator of mail
// messages shows it.
#include "foundation/SwigBinding.h"
#include "services/messaging/ConversationList.h"
#include "swig/ServiceBindings.h"
#include "swig/messaging/MailBindingHelpers.h"
#include "swig/messaging/messagingluabindings.h"

namespace Trelin::swig {

void LinkConversationListBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::ConversationList;
using Trelin::database::MailMessage;

// (log): the list is counted; the script holds one reference.
int NewConversationList(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const auto log = LogArg(L, 1);
        PushAdopted(L, AdoptReference<ConversationList>(
                           [&] { return boost::intrusive_ptr<ConversationList>(new ConversationList(log)); }));
        return 1;
    });
}

// The conversation a message heads: -1 for none (nil among them).
int ConversationIndexOf(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<ConversationList>(L);
        PushResult(L, std::int32_t(self->IndexOf(OptionalObjectArg<MailMessage>(L, 2))));
        return 1;
    });
}

// The table reads as a table.
// clang-format off
const ClassBinding<ConversationList> s_conversations(MessagingModule(), {
    .name = "TextConversations",
    .pretty = "Trelin::database::ConversationList *",
    .constructor = &NewConversationList,
    .destructor = &ReleaseCounted<ConversationList>,
    .methods = {
        {"GetAddress", Method<&ConversationList::GetAddress>},
        {"IndexOf", &ConversationIndexOf},
        {"GetReceivedCount", Method<&ConversationList::GetReceivedCount>},
        {"GetUnreadCount", Method<&ConversationList::GetUnreadCount>},
        {"DeleteConversation", Method<&ConversationList::DeleteConversation>},
    },
    .bases = {Base<ConversationList, ICollection<MailMessage>>("ICollection<Trelin::database::MailMessage > *")},
    .scriptType = &ConversationList::s_pvSwigType,
});
// clang-format on

} // namespace

} // namespace Trelin::swig
