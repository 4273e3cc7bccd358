// Script classes "ICollectionIThreadedMessage", "IThreadedMessage" and
// "MessageThreader": the SMS conversation with one address, newest first.
#include "foundation/SwigBinding.h"
#include "services/common/Time.h"
#include "services/messaging/MessageThreader.h"
#include "swig/ServiceBindings.h"
#include "swig/messaging/MailBindingHelpers.h"
#include "swig/messaging/messagingluabindings.h"

namespace Trelin::swig {

// An empty anchor: a reference to it keeps this file linked, and its constants register the thread
// classes at static initialisation.
void LinkMessageThreaderBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::IThreadedMessage;
using Trelin::database::MessageThreader;
using Trelin::Services::Time;

// Converts the entry's time to Time and returns it by value, so the result does not depend on the
// entry living on.
Time GetReceivedTime(IThreadedMessage &message) { return Time(message.GetReceivedTime()); }

// (name, address, log): the thread is counted; the script holds one reference.
int NewMessageThreader(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The name comes first, then the address. Both are strings, so a script that swaps them
        // passes the conversions without an error.
        const Bstrlib::BString name = ValueConvert<Bstrlib::BString>::Get(L, 1);
        const Bstrlib::BString address = ValueConvert<Bstrlib::BString>::Get(L, 2);
        // Kept in a local, so the log stays referenced until the thread has been built.
        const auto log = LogArg(L, 3);
        // The new thread goes straight into an intrusive_ptr, so its count governs its lifetime
        // from the start. That is why the class binding ends it with ReleaseCounted and not with
        // DeleteObject, which would ignore other holders.
        PushAdopted(L, AdoptReference<MessageThreader>(
                           [&] { return boost::intrusive_ptr<MessageThreader>(new MessageThreader(name, address, log)); }));
        return 1;
    });
}

// The entry must be one of a thread: nil is refused.
int Delete(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<MessageThreader>(L);
        auto *message = OptionalObjectArg<IThreadedMessage>(L, 2);
        // The test must come before the call below: nil arrives as a null pointer, not as an
        // error.
        if (!message)
            RaiseInvalidArgument(L, 2);
        // Returns nothing to the script.
        self->Delete(message);
        return 0;
    });
}

// Used for the collection's own class and again as the base of MessageThreader, so both name the
// same type.
const char kCollectionPretty[] = "ICollection<Trelin::database::IThreadedMessage > *";

// GetItem is bound through Dependent, not Method, because an entry belongs to its collection and
// its script value is tied to the collection's.
const ClassBinding<ICollection<IThreadedMessage>> s_collection(MessagingModule(), {
    .name = "ICollectionIThreadedMessage",
    .pretty = kCollectionPretty,
    .destructor = &ReleaseCounted<ICollection<IThreadedMessage>>,
    .methods = {{"GetItem", Dependent<&ICollection<IThreadedMessage>::GetItem>}},
    .bases = {Base<ICollection<IThreadedMessage>, ICollectionNotify>("ICollectionNotify *")},
});

// Without a constructor entry, scripts get entries from a collection instead of making them.
// GetReceivedTime uses the free function above, the other methods bind members directly.
const ClassBinding<IThreadedMessage> s_threaded(MessagingModule(), {
    .name = "IThreadedMessage",
    .pretty = "Trelin::database::IThreadedMessage *",
    .destructor = DeleteObject<IThreadedMessage>,
    .methods = {
        {"GetMessageType", Method<&IThreadedMessage::GetMessageType>},
        {"GetReceivedTime", Function<&GetReceivedTime>},
        {"GetSender", Method<&IThreadedMessage::GetSender>},
        {"GetReceiver", Method<&IThreadedMessage::GetReceiver>},
        {"GetMessageBody", Method<&IThreadedMessage::GetMessageBody>},
        {"GetMessageID", Method<&IThreadedMessage::GetMessageID>},
    },
    .scriptType = &IThreadedMessage::s_pvSwigType,
});

// GetItem is not listed because it comes from the collection base. DeleteThread binds the member
// directly, while Delete needs the wrapper above for its nil check.
const ClassBinding<MessageThreader>
    s_threader(MessagingModule(),
               {
                   .name = "MessageThreader",
                   .pretty = "Trelin::database::MessageThreader *",
                   .constructor = &NewMessageThreader,
                   .destructor = &ReleaseCounted<MessageThreader>,
                   .methods =
                       {
                           {"DeleteThread", Method<&MessageThreader::DeleteThread>},
                           {"Delete", &Delete},
                           {"GetMailDatabase", Method<&MessageThreader::GetMailDatabase>},
                           {"MarkRead", Method<&MessageThreader::MarkRead>},
                       },
                   .bases = {Base<MessageThreader, ICollection<IThreadedMessage>>(kCollectionPretty)},
                   .scriptType = &MessageThreader::s_pvSwigType,
               });

} // namespace

} // namespace Trelin::swig
