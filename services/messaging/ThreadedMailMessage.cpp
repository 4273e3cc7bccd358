#include "services/messaging/ThreadedMailMessage.h"

#include "services/messaging/MailDatabase.h"
#include "services/messaging/MessageThreader.h"

namespace Trelin::database {

void *IThreadedMessage::s_pvSwigType = nullptr;

ThreadedMailMessage::ThreadedMailMessage(std::shared_ptr<MailMessage> message) : m_message(std::move(message))
{
    m_type = u"SMS";
    m_receivedTime = m_message->GetTimeReceived();
    m_sender = m_message->GetSender();
    m_receiver = m_message->GetReceiver();
    m_body = m_message->GetSubject();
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
