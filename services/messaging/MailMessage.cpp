/*
 * Answers for one stored message by reading its properties through the store's session when first
 * needed and caching them. The property getters call Load first and ignore its outcome, so after a
 * failed read they give whatever is cached, which is empty or zero at the start. A table row can
 * take the place of that read, since both ways end in TakeValues. The receiver comes in two
 * stages, from the recipients' table and then, once, from the MIME text. Bodies are fetched anew
 * on each call, in the form the status bits name.
 */
#include "services/messaging/MailMessage.h"

#include "platform/debug/DebugOutput.h"
#include "platform/text/CodePage.h"
#include "platform/text/Utf.h"
#include "services/messaging/CodePageFromCharset.h"
#include "services/messaging/HtmlTextConverter.h"
#include "services/messaging/MailComparer.h"
#include "services/messaging/MimeBodyReader.h"

#include <iterator>
#include <string>

namespace Trelin::database {

namespace pim = platform::pim;

void *MailMessage::s_pvSwigType = nullptr;
void *MessageID::s_pvSwigType = nullptr;

namespace {

// The order counts: TakeValues names a failed value by its place here, because the value's own tag
// then has the type PT_ERROR, and AttachRow takes table rows laid out the same way.
const std::uint32_t kLoadTags[] = {pim::PR_ENTRYID,           pim::PR_SENDER_NAME_W,  pim::PR_SENDER_EMAIL_ADDRESS_W,
                                   pim::PR_SUBJECT_W,         pim::PR_MESSAGE_DELIVERY_TIME, pim::PR_CONTENT_LENGTH,
                                   pim::PR_MESSAGE_CLASS_W,   pim::PR_MESSAGE_FLAGS,  pim::PR_MSG_STATUS};
// Only the number of entries is checked; the two orders have to be kept alike by hand.
static_assert(std::size(kLoadTags) == RowColumnCount, "a table's row is read as a load reads a message");

// Puts a backslash before each double quote and leaves backslashes already there as they are: say
// "hi" becomes say \"hi\".
Bstrlib::BString EscapeQuotes(const std::u16string &text)
{
    std::u16string out;
    for (const char16_t c : text) {
        if (c == u'"')
            out += u'\\';
        out += c;
    }
    return Bstrlib::BString(out);
}

// The charset an HTML body names in a content-type declaration; 0 without one.
unsigned HtmlCodePage(const std::string &html)
{
    // Folds ASCII letters only, so the length stays the same and a position found in the folded
    // text also holds in the original.
    auto lower = [](std::string text) {
        for (char &c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    };
    const std::string folded = lower(html);
    if (folded.find("content-type") == std::string::npos)
        return 0;
    const std::size_t at = folded.find("charset");
    if (at == std::string::npos)
        return 0;
    std::string rest = html.substr(at);
    const std::size_t equals = rest.find('=');
    if (equals == std::string::npos)
        return 0;
    // The name runs to the next double quote: content="text/html; charset=UTF-8" gives UTF-8,
    // which is folded to utf-8 below. With no quote it takes all the remaining text.
    const std::size_t quote = rest.find('"', equals + 1);
    std::string name = rest.substr(equals + 1, quote == std::string::npos ? std::string::npos : quote - equals - 1);
    const char *blanks = " \t\v\f\r\n";
    const std::size_t first = name.find_first_not_of(blanks);
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(blanks) - first + 1);
    name = lower(name);
    if (name == "utf-8")
        return platform::text::CodePageUtf8;
    // gb18030 is decoded as gb18030 (it is not UTF-8).
    return messaging::CodePageFromCharset(Bstrlib::BString::__UTF8ToBString(name.data(), int(name.size())));
}

} // namespace

void MailMessage::Attach(const MessageID &id, std::shared_ptr<MailStore> store)
{
    m_id = id;
    m_store = std::move(store);
    // With this cleared the next getter reads the store under the new identifier; texts read
    // before stay in place until that load replaces them.
    m_loaded = false;
    m_receiverParsed = false;
    m_recipientsRead = false;
    m_status = 0;
    m_flags = 0;
    m_size = 0;
}

void MailMessage::AttachRow(const pim::PropRow &row, std::shared_ptr<MailStore> store)
{
    Attach(row.empty() ? MessageID() : MessageID(row[RowEntryId].value.bytes), std::move(store));
    if (row.size() != std::size(kLoadTags))
        return;
    // A row of the folder's table: the message was there as it was read.
    m_opened = true;
    // If a needed value was missing this is false, and the next getter does a full Load, without
    // OpenMessage because m_opened is set.
    m_loaded = TakeValues(row);
}

bool MailMessage::TakeValues(const pim::PropRow &values)
{
    bool missing = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const pim::PropValue &v = values[i];
        // A failed value leaves its field as it was, and only some make the message incomplete: at
        // place 3 the subject may fail, at place 4 the delivery time may not. The values after it
        // are still taken.
        if (pim::PropType(v.tag) == pim::PT_ERROR) {
            const std::uint32_t tag = i < std::size(kLoadTags) ? kLoadTags[i] : 0;
            missing = missing || tag == pim::PR_ENTRYID || tag == pim::PR_SENDER_EMAIL_ADDRESS_W ||
                      tag == pim::PR_MESSAGE_DELIVERY_TIME || tag == pim::PR_CONTENT_LENGTH ||
                      tag == pim::PR_MESSAGE_CLASS_W;
            continue;
        }
        switch (v.tag) {
        case pim::PR_SENDER_NAME_W: m_sender = Bstrlib::BString(v.value.text); break;
        case pim::PR_SENDER_EMAIL_ADDRESS_W: m_senderAddress = SenderAddressOf(v.value.text); break;
        case pim::PR_SUBJECT_W: m_subject = Bstrlib::BString(v.value.text); break;
        case pim::PR_MESSAGE_DELIVERY_TIME: m_delivery = std::uint64_t(v.value.integer); break;
        case pim::PR_CONTENT_LENGTH: m_size = std::uint32_t(v.value.integer); break;
        case pim::PR_MESSAGE_CLASS_W: m_messageClass = Bstrlib::BString(v.value.text); break;
        case pim::PR_MESSAGE_FLAGS: m_flags = std::uint32_t(v.value.integer); break;
        case pim::PR_MSG_STATUS: m_status = std::uint32_t(v.value.integer); break;
        default: break;
        }
    }
    return !missing;
}

bool MailMessage::ReadRecipients()
{
    if (!m_store || !m_store->session)
        return false;
    std::vector<pim::PropRow> recipients;
    const std::int32_t rc = m_store->session->GetRecipients(m_id.Bytes(), recipients);
    // A message without recipients counts as read, so GetReceiver does not ask for them again.
    if (rc != pim::S_OK_ && rc != pim::MAPI_E_NO_RECIPIENTS)
        return false;
    m_recipientsRead = true;
    for (const pim::PropRow &row : recipients) {
        bool to = false;
        const std::u16string *name = nullptr;
        for (const pim::PropValue &v : row) {
            if (v.tag == pim::PR_RECIPIENT_TYPE)
                to = v.value.integer == pim::MAPI_TO;
            else if (v.tag == pim::PR_DISPLAY_NAME_W)
                name = &v.value.text;
        }
        // Decided after the whole row, since type and name may come in either order. The last
        // named To recipient wins: To Ann, Cc Bob, To Cy gives Cy; with none the old receiver
        // stays.
        if (to && name)
            m_receiver = Bstrlib::BString(*name);
    }
    return true;
}

bool MailMessage::Load(bool force)
{
    if (m_loaded && !force)
        return true;
    if (!m_store || !m_store->session)
        return false;
    pim::MessageSession &session = *m_store->session;
    if (!m_opened) {
        if (session.OpenMessage(m_id.Bytes()) != pim::S_OK_)
            return false;
        m_opened = true;
    }
    pim::PropRow values;
    if (session.GetMessageProps(m_id.Bytes(), std::vector<std::uint32_t>(std::begin(kLoadTags), std::end(kLoadTags)),
                                values) != pim::S_OK_)
        return false;
    const bool whole = TakeValues(values);
    // The fields are already refreshed at this point, but without recipients the message counts as
    // not loaded, so the next getter tries everything again.
    if (!ReadRecipients()) {
        m_loaded = false;
        return false;
    }
    // A message that lacks a needed value is not marked loaded: its getters show what was found,
    // at the price of a store read each time.
    m_loaded = whole;
    return m_loaded;
}

MessageType MailMessage::GetMessageType()
{
    Load(false);
    if (m_messageClass == u"IPM.SMStext" || m_messageClass == u"IPM.SMStext.SIM")
        return SMS;
    if (m_messageClass == u"IPM.MMS")
        return MMS;
    if (m_messageClass == u"IPM.Note")
        return Email;
    return Other;
}

Bstrlib::BString MailMessage::GetSender()
{
    Load(false);
    return m_sender;
}

Bstrlib::BString MailMessage::GetSenderAddress()
{
    Load(false);
    return m_senderAddress;
}

Bstrlib::BString MailMessage::GetSubject()
{
    Load(false);
    return m_subject;
}

std::string MailMessage::ReadBodyProperty(std::uint32_t tag)
{
    std::string bytes;
    // Needs a message that Load or AttachRow has marked opened; without that, or when the read
    // fails, the result is empty and never part of a body.
    if (!m_store || !m_store->session || !m_opened)
        return bytes;
    if (m_store->session->ReadBody(m_id.Bytes(), tag, bytes) != pim::S_OK_)
        bytes.clear();
    return bytes;
}

void MailMessage::ParseMime(Bstrlib::BString *body)
{
    const bool wantReceiver = !m_receiverParsed;
    // The MIME text's receiver takes the place of the recipients' table's.
    if (wantReceiver && !m_recipientsRead)
        ReadRecipients();
    // Set before the read can fail, so the MIME text is tried for the receiver only once, and the
    // name from the recipients' table stands if that read fails.
    m_receiverParsed = true;
    if (!m_store || !m_store->session || !m_opened)
        return;
    // Read from the store a block at a time into the reader: a message of megabytes
    // is never copied whole. What a read that fails half-way gave is dropped.
    Bstrlib::BString receiver = m_receiver;
    Bstrlib::BString text;
    messaging::MimeBodyReader reader(wantReceiver ? &receiver : nullptr, body ? &text : nullptr);
    bool begun = false;
    const std::int32_t rc = m_store->session->ReadBodyInBlocks(
        m_id.Bytes(), pim::PR_MIME_TEXT, [&](std::string_view block, std::size_t total) {
            if (!begun) {
                reader.Begin(total);
                begun = true;
            }
            reader.Take(reinterpret_cast<const unsigned char *>(block.data()), block.size());
        });
    reader.End();
    if (rc != pim::S_OK_)
        return;
    if (wantReceiver)
        m_receiver = std::move(receiver);
    if (body)
        *body = std::move(text);
}

Bstrlib::BString MailMessage::GetReceiver()
{
    Load(false);
    // A message bound from a table row counts as loaded without its recipients; this fetches them.
    if (!m_recipientsRead && !m_receiverParsed)
        ReadRecipients();
    if ((m_status & pim::MSGSTATUS_HAS_MIME) && !m_receiverParsed)
        ParseMime(nullptr);
    return m_receiver;
}

Bstrlib::BString MailMessage::GetBody()
{
    Bstrlib::BString result;
    Load(false);
    // The first form present wins, in the order MIME, plain, HTML; with no bit set the result is
    // empty. ParseMime also settles the receiver if that is still open.
    if (m_status & pim::MSGSTATUS_HAS_MIME) {
        ParseMime(&result);
    } else if (m_status & pim::MSGSTATUS_HAS_PLAIN) {
        std::string bytes = ReadBodyProperty(pim::PR_BODY_A);
        const std::size_t nul = bytes.find('\0');
        if (nul != std::string::npos)
            bytes.resize(nul);
        result = Bstrlib::BString(platform::text::FromUtf8(bytes));
    } else if (m_status & pim::MSGSTATUS_HAS_HTML) {
        std::string bytes = ReadBodyProperty(pim::PR_BODY_HTML_A);
        unsigned codePage = HtmlCodePage(bytes);
        // A charset that is not named or not supported is read as UTF-8.
        if (codePage == 0 || !platform::text::IsCodePageSupported(codePage))
            codePage = platform::text::CodePageUtf8;
        platform::debug::Write(u">>[MailMessage]Trelin::string MailMessage::GetBody() - CodePage : " +
                               platform::text::FromUtf8(std::to_string(codePage)) + u"\r\n");
        const std::string utf8 = messaging::DecodeToUtf8(bytes, codePage);
        messaging::HtmlTextConverter(&result).Convert(utf8.data(), utf8.size());
    }
    return result;
}

bool MailMessage::IsBodyPlainText()
{
    Load(false);
    // A MIME message counts as plain text, matching GetBody, which prefers MIME to the HTML
    // property.
    return (m_status & (pim::MSGSTATUS_HAS_MIME | pim::MSGSTATUS_HAS_PLAIN)) != 0;
}

bool MailMessage::IsBodyHTML()
{
    Load(false);
    return (m_status & pim::MSGSTATUS_HAS_HTML) != 0;
}

platform::clock::SystemTime MailMessage::GetTimeReceived()
{
    Load(false);
    platform::clock::SystemTime time;
    if (m_delivery && !platform::clock::FileTimeToSystemTime(m_delivery, time))
        time = {};
    return time;
}

std::uint64_t MailMessage::GetDeliveryFileTime()
{
    Load(false);
    return m_delivery;
}

std::uint32_t MailMessage::GetSize()
{
    Load(false);
    return m_size;
}

bool MailMessage::GetUnread()
{
    Load(false);
    // Flags that were never read are 0, which counts as unread.
    return (m_flags & pim::MSGFLAG_READ) == 0;
}

bool MailMessage::IsFromMe()
{
    Load(false);
    return (m_flags & pim::MSGFLAG_FROMME) != 0;
}

void MailMessage::SetUnread(bool unread)
{
    if (!m_opened || !m_store || !m_store->session)
        return;
    pim::PropRow values;
    // The flags are read afresh rather than taken from m_flags, so other bits changed in the store
    // since the load are written back as they are now. A message never opened, or already in the
    // wanted state, is left alone.
    if (m_store->session->GetMessageProps(m_id.Bytes(), {pim::PR_MESSAGE_FLAGS}, values) != pim::S_OK_ ||
        values.empty() || pim::PropType(values[0].tag) == pim::PT_ERROR)
        return;
    std::uint32_t flags = std::uint32_t(values[0].value.integer);
    const bool read = flags & pim::MSGFLAG_READ;
    if (unread && read)
        flags &= ~pim::MSGFLAG_READ;
    else if (!unread && !read)
        flags |= pim::MSGFLAG_READ;
    else
        return;
    m_store->session->SetMessageProps(m_id.Bytes(), {{pim::PR_MESSAGE_FLAGS, platform::pim::PropertyValue::Integer(flags)}});
}

void MailMessage::ShowMessageInShell()
{
    GetMessageType();
    pim::MailDisplayMessage(m_id.Bytes(), m_store ? std::u16string(m_store->name.view()) : std::u16string());
}

Bstrlib::BString MailMessage::SenderAddressOf(const std::u16string &stored)
{
    return EscapeQuotes(stored);
}

Bstrlib::BString MailMessage::GetRawAddress(const Bstrlib::BString &text)
{
    const std::u16string_view view = text.view();
    const std::size_t lt = view.rfind(u'<');
    const std::size_t gt = view.rfind(u'>');
    // Works from the last of each bracket: Ann <x> <123> gives 123, while <1> <2 is returned whole
    // because its last opening bracket follows its last closing one.
    if (lt != std::u16string_view::npos && gt != std::u16string_view::npos && lt < gt)
        return Bstrlib::BString(view.substr(lt + 1, gt - lt - 1));
    return text;
}

} // namespace Trelin::database
