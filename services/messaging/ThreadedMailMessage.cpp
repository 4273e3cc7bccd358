#include "services/messaging/ThreadedMailMessage.h"

#include "services/messaging/MailDatabase.h"
#include "services/messaging/MessageThreader.h"

namespace Trelin::database {

void *IThreadedMessage::s_pvSwigType = nullptr;

ThreadedMailMessage::ThreadedMailMessage(std::shared_ptr<MailMessage> message) : m_message(std::move(message))
{
    // Every getter reads the message itself: nothing is copied, so a conversation
    // of 100,000 messages is made in one go on the UI thread.
    m_key = m_message->GetDeliveryFileTime();
}

Bstrlib::BString ThreadedMailMessage::GetMessageType()
{
    switch (m_message->GetMessageType()) {
    case Email: return u"Email";
    case SMS: return u"SMS";
    case MMS: return u"MMS";
    default: return u"Other";
    }
}

void ThreadedMailMessage::DeleteFrom(MessageThreader &thread)
{
    if (MailDatabase *db = thread.GetMailDatabase())
        db->Delete(m_message.get());
}

} // namespace Trelin::database
