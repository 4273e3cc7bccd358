/*
 * Sends a composed message through a message session, and reads or sets the link that names the
 * composer program. Sending finds the store by its display name, makes a message in that store's
 * outgoing folder, fills in recipient and properties and submits it last; the first step refused
 * ends the call with a message in error. The link functions work on the one path kComposer, mapped
 * to the host.
 */
#include "platform/pim/MessageCompose.h"

#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/pim/MessageStore.h"
#include "platform/pim/MessageTypes.h"
#include "platform/text/Utf.h"
#include "platform/today/Deliverables.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

namespace platform::pim {

namespace {

// Texts longer than this are cut: a composer's field holds no more.
constexpr std::size_t kMaxText = 64 * 1024;

// Returns false so that a caller can set the message and give up in one statement.
bool Failed(std::string &error, std::string text)
{
    error = std::move(text);
    return false;
}

} // namespace

bool SendComposedMessage(const ComposedMessage &message, std::string &error)
{
    if (message.to.empty())
        return Failed(error, "no address to send to");
    std::unique_ptr<MessageSession> session = MessageSession::Logon(error);
    // Logon was handed error, so no other text is put in its place here.
    if (!session)
        return false;
    std::vector<PropRow> stores;
    if (session->GetStoresTable({PR_DISPLAY_NAME_W, PR_ENTRYID}, stores) != S_OK_)
        return Failed(error, "the message stores cannot be read");
    EntryId store;
    // The columns come in the order asked for, name then id. The loop runs to the end, so of
    // several stores with the same name the last is taken.
    for (const PropRow &row : stores)
        if (row.size() == 2 && row[0].tag == PR_DISPLAY_NAME_W && row[0].value.text == message.store)
            store = row[1].value.bytes;
    if (store.empty())
        return Failed(error, "no message store named " + text::ToUtf8(message.store));
    PropRow props;
    // The store is opened before its properties are asked for. The tag is compared as well, so
    // that a value under another tag is not taken for the folder's id.
    if (session->OpenStore(store) != S_OK_ || session->GetStoreProps(store, {PR_OUTGOING_FOLDER_ENTRYID}, props) != S_OK_ ||
        props.empty() || props[0].tag != PR_OUTGOING_FOLDER_ENTRYID)
        return Failed(error, "the store has no outgoing folder");
    EntryId created;
    if (session->CreateMessage(props[0].value.bytes, created) != S_OK_)
        return Failed(error, "the store refused a new message");
    const bool sms = message.store == u"SMS";
    const PropRow recipient{{PR_RECIPIENT_TYPE, PropertyValue::Integer(MAPI_TO)},
                            {PR_ADDRTYPE_W, PropertyValue::Text(sms ? u"SMS" : u"Mail")},
                            {PR_EMAIL_ADDRESS_W, PropertyValue::Text(message.to.substr(0, kMaxText))}};
    // A text message has no subject: its text is the subject, as the store keeps SMS.
    std::u16string subject = sms || message.subject.empty() ? message.text : message.subject;
    // Only ever cuts, never pads: 70000 UTF-16 units become 65536, and 10 stay 10.
    subject.resize(std::min(subject.size(), kMaxText));
    // An e-mail with a subject keeps its text as a plain body, read back as the mail's body.
    const bool body = !sms && !message.subject.empty() && !message.text.empty();
    // The status flag and the PR_BODY_A value below hang on the same condition, so they agree. A
    // mail without a subject has its text as the subject and gets no body.
    PropRow values{
        {PR_SUBJECT_W, PropertyValue::Text(subject)},
        {PR_MESSAGE_FLAGS, PropertyValue::Integer(MSGFLAG_UNSENT | MSGFLAG_FROMME)},
        {PR_MSG_STATUS, PropertyValue::Integer((sms ? 0x40000 : 0x20000) | (body ? MSGSTATUS_HAS_PLAIN : 0))}};
    if (body)
        values.push_back({PR_BODY_A, PropertyValue::Text(message.text.substr(0, kMaxText))});
    // Both must be in place before the message is submitted.
    if (session->AddRecipients(created, {recipient}) != S_OK_ || session->SetMessageProps(created, values) != S_OK_)
        return Failed(error, "the store refused the message's recipient or text");
    if (session->SubmitMessage(created) != S_OK_)
        return Failed(error, "the store refused to send the message");
    return true;
}

namespace {

constexpr char16_t kComposer[] = u"\\Windows\\tmail.exe";

} // namespace

std::string ComposerProgram()
{
    const std::string link = fs::HostPath(kComposer);
    char target[PATH_MAX];
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
    // Negative when nothing is there or it is not a link. The target is returned as the link holds
    // it, whether or not it exists; readlink adds no terminator, hence the explicit size below.
    if (size <= 0)
        return {};
    return std::string(target, std::size_t(size));
}

bool SetComposerProgram(const std::string &program, std::string &error)
{
    const std::string link = fs::HostPath(kComposer);
    struct stat info {};
    // lstat looks at the link itself, so one whose target is gone still counts as a link and can
    // be replaced or removed.
    if (::lstat(link.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
        return Failed(error, "the device has a composer of its own at " + link + "; it is left alone");
    if (program.empty()) {
        const fs::FileRefusal removed = fs::RemoveInDeviceRoot(link);
        // A link already missing is success, so clearing twice does no harm.
        if (removed != fs::FileRefusal::None && removed != fs::FileRefusal::Missing)
            return Failed(error, "cannot remove " + link);
        return true;
    }
    // The empty path has returned above, so front() has a character to read. stat follows links: a
    // program named through a link passes if it ends at a regular file.
    if (program.front() != '/' || ::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(program.c_str(), X_OK) != 0)
        return Failed(error, program + " is not an executable file named by its absolute path");
    if (!today::LinkIntoDevice(kComposer, program))
        return Failed(error, "cannot link " + link + " to " + program);
    return true;
}

} // namespace platform::pim
