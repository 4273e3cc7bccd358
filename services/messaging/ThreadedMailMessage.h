#pragma once
// A message of the store in a conversation: everything is read from the message.
#include <memory>

#include "services/messaging/IThreadedMessage.h"
#include "services/messaging/MailMessage.h"

namespace Trelin::database {

class ThreadedMailMessage final : public IThreadedMessage {
public:
    explicit ThreadedMailMessage(std::shared_ptr<MailMessage> message);

    Bstrlib::BString GetMessageType() override;
    platform::clock::SystemTime GetReceivedTime() override { return m_message->GetTimeReceived(); }
    Bstrlib::BString GetSender() override { return m_message->GetSender(); }
    Bstrlib::BString GetReceiver() override { return m_message->GetReceiver(); }
    Bstrlib::BString GetMessageBody() override { return m_message->GetSubject(); }
    void DeleteFrom(MessageThreader &thread) override;
    const MessageID &GetMessageID() override { return m_message->GetID(); }

    MailMessage &Message() const { return *m_message; }
    // The delivery time that orders the thread (0 without one).
    std::uint64_t SortKey() const { return m_key; }

private:
    std::shared_ptr<MailMessage> m_message;
    std::uint64_t m_key;
};

} // namespace Trelin::database
