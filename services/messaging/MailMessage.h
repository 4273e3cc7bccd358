#pragma once
// One message of a message store as the messaging pages show it. Made knowing
// only its identifier and store; its properties are read on first use and kept
// until it is loaded again by force. The body comes from the MIME text, the
// plain body or the HTML body, whichever the message has.
#include <cstdint>
#include <memory>

#include "foundation/BString.h"
#include "platform/clock/LocalTime.h"
#include "services/messaging/MailStore.h"
#include "services/messaging/MessageID.h"
#include "services/messaging/MessageType.h"

namespace Trelin::database {

class MailMessage {
public:
    MailMessage() = default;
    MailMessage(const MailMessage &) = delete;
    MailMessage &operator=(const MailMessage &) = delete;
    virtual ~MailMessage() = default;

    // Binds the message to an identifier (copied) and a store; nothing is loaded.
    void Attach(const MessageID &id, std::shared_ptr<MailStore> store);
    // Binds the message to a folder's table row in the mail database's columns
    // (MailRowColumn), its values taken as loaded: a list of thousands reads its
    // rows once. Its recipients are read when first asked for. A row without all
    // of them leaves the message to load as Attach does.
    void AttachRow(const platform::pim::PropRow &row, std::shared_ptr<MailStore> store);
    // Without force a loaded message answers true at once.
    bool Load(bool force);

    MessageType GetMessageType();
    Bstrlib::BString GetSender();
    Bstrlib::BString GetSenderAddress();
    Bstrlib::BString GetSubject();
    Bstrlib::BString GetReceiver();
    // Read from the store on every call (a message's body is not kept).
    Bstrlib::BString GetBody();
    bool IsBodyPlainText();
    bool IsBodyHTML();
    // All zero when the message has no delivery time.
    platform::clock::SystemTime GetTimeReceived();
    // The delivery time as the store keeps it (UTC file time); 0 when absent.
    std::uint64_t GetDeliveryFileTime();
    std::uint32_t GetSize();
    bool GetUnread();
    // Written on this phone (sent, on its way or a draft), not received.
    bool IsFromMe();
    // Writes the read mark to the store; the cached mark changes on the next
    // forced load (which the store's change notification brings).
    void SetUnread(bool unread);
    void ShowMessageInShell();
    const MessageID &GetID() const noexcept { return m_id; }
    bool IsLoaded() const noexcept { return m_loaded; }

    // A sender's address as GetSenderAddress gives it, from the store's text.
    static Bstrlib::BString SenderAddressOf(const std::u16string &stored);
    // The address inside the last "<" ">" pair, else the text unchanged.
    static Bstrlib::BString GetRawAddress(const Bstrlib::BString &text);

    static void *s_pvSwigType;

private:
    // The values of kLoadTags, in that order; false when one a message needs is missing.
    bool TakeValues(const platform::pim::PropRow &values);
    // The receiver from the recipients' table; false when they cannot be read.
    bool ReadRecipients();
    std::string ReadBodyProperty(std::uint32_t tag);
    void ParseMime(Bstrlib::BString *body);

    bool m_loaded = false;
    bool m_receiverParsed = false;
    bool m_opened = false;
    bool m_recipientsRead = false;
    MessageID m_id;
    std::uint32_t m_status = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_size = 0;
    Bstrlib::BString m_receiver;
    Bstrlib::BString m_sender;
    Bstrlib::BString m_senderAddress;
    Bstrlib::BString m_subject;
    Bstrlib::BString m_messageClass;
    std::uint64_t m_delivery = 0;
    std::shared_ptr<MailStore> m_store;
};

} // namespace Trelin::database
