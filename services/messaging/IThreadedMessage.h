/*
 * A base class with a ready answer for each question about a message: the getters return the
 * protected fields, which derived classes fill, or override the getter.
 */
#pragma once
// One message of a conversation as the SMS pages show it.
#include <cstdint>

#include "foundation/BString.h"
#include "platform/clock/LocalTime.h"
#include "services/messaging/MessageID.h"

namespace Trelin::database {

class MessageThreader;

class IThreadedMessage {
public:
    virtual ~IThreadedMessage() = default;

    virtual Bstrlib::BString GetMessageType() { return m_type; }
    virtual platform::clock::SystemTime GetReceivedTime() { return m_receivedTime; }
    virtual Bstrlib::BString GetSender() { return m_sender; }
    virtual Bstrlib::BString GetReceiver() { return m_receiver; }
    virtual Bstrlib::BString GetMessageBody() { return m_body; }
    // Does nothing unless a derived class overrides it.
    virtual void DeleteFrom(MessageThreader &) {}
    // The empty identifier is static, so the reference returned outlives the message; every
    // message without its own identifier shares it.
    virtual const MessageID &GetMessageID()
    {
        static const MessageID empty;
        return empty;
    }

    static void *s_pvSwigType;

protected:
    Bstrlib::BString m_type;
    platform::clock::SystemTime m_receivedTime;
    Bstrlib::BString m_sender;
    Bstrlib::BString m_receiver;
    Bstrlib::BString m_body;
};

} // namespace Trelin::database
