#pragma once
// The message store's vocabulary as the mail services use it: entry
// identifiers, tagged property values (a missing value carries the error type
// in its tag), notifications and result codes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pim/PropertyValue.h"

namespace platform::pim {

using EntryId = std::vector<std::uint8_t>;

struct PropValue {
    std::uint32_t tag = 0;
    PropertyValue value;
};
using PropRow = std::vector<PropValue>;

constexpr std::uint32_t PT_ERROR = 0x000A;
constexpr std::uint32_t PropType(std::uint32_t tag) { return tag & 0xFFFFu; }
constexpr std::uint32_t ErrorTag(std::uint32_t tag) { return (tag & 0xFFFF0000u) | PT_ERROR; }

constexpr std::uint32_t PR_DISPLAY_NAME_W = 0x3001001F;
constexpr std::uint32_t PR_ENTRYID = 0x0FFF0102;
constexpr std::uint32_t PR_TRANSPORT_PROVIDER_W = 0x8117001F;
constexpr std::uint32_t PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
constexpr std::uint32_t PR_OUTGOING_FOLDER_ENTRYID = 0x81040102;
constexpr std::uint32_t PR_SENDER_NAME_W = 0x0C1A001F;
constexpr std::uint32_t PR_SENDER_EMAIL_ADDRESS_W = 0x0C1F001F;
constexpr std::uint32_t PR_SUBJECT_W = 0x0037001F;
constexpr std::uint32_t PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr std::uint32_t PR_CONTENT_LENGTH = 0x00090003;
constexpr std::uint32_t PR_MESSAGE_CLASS_W = 0x001A001F;
constexpr std::uint32_t PR_MESSAGE_FLAGS = 0x0E070003;
constexpr std::uint32_t PR_MSG_STATUS = 0x0E170003;
constexpr std::uint32_t PR_CONTENT_UNREAD = 0x36030003;
constexpr std::uint32_t PR_RECIPIENT_TYPE = 0x0C150003;
constexpr std::uint32_t PR_ADDRTYPE_W = 0x3002001F;
constexpr std::uint32_t PR_EMAIL_ADDRESS_W = 0x3003001F;
constexpr std::uint32_t PR_MIME_TEXT = 0x81030102;
constexpr std::uint32_t PR_BODY_A = 0x1000001E;
constexpr std::uint32_t PR_BODY_HTML_A = 0x1013001E;

constexpr std::uint32_t MAPI_TO = 1;
constexpr std::uint32_t MSGFLAG_READ = 0x1;
constexpr std::uint32_t MSGFLAG_UNSENT = 0x8;
constexpr std::uint32_t MSGFLAG_FROMME = 0x20;
// Status bits saying which body a message has.
constexpr std::uint32_t MSGSTATUS_HAS_MIME = 0x08000000;
constexpr std::uint32_t MSGSTATUS_HAS_PLAIN = 0x10000000;
constexpr std::uint32_t MSGSTATUS_HAS_HTML = 0x80000000;

constexpr std::uint32_t fnevObjectCreated = 4;
constexpr std::uint32_t fnevObjectDeleted = 8;
constexpr std::uint32_t fnevObjectModified = 16;
constexpr std::uint32_t fnevObjectMoved = 32;

constexpr std::int32_t MAPI_W_PARTIAL_COMPLETION = 0x00040680;
constexpr std::int32_t MAPI_E_NO_RECIPIENTS = static_cast<std::int32_t>(0x80040607u);
constexpr std::int32_t MAPI_E_NOT_FOUND = static_cast<std::int32_t>(0x8004010Fu);
constexpr std::int32_t MAPI_E_INVALID_ENTRYID = static_cast<std::int32_t>(0x80040107u);
constexpr std::int32_t MAPI_E_CALL_FAILED = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t MAPI_E_USER_CANCEL = static_cast<std::int32_t>(0x80040113u);

// Bodies beyond this are refused when stored (a message is read whole).
constexpr std::size_t kMaxMessageBodyBytes = 32u << 20;
// Rows a contents table hands out per read.
constexpr std::uint32_t kMaxRowsPerQuery = 10;

struct StoreNotification {
    std::uint32_t type = 0;
    EntryId entry;
    EntryId parent;
    EntryId oldEntry;
    EntryId oldParent;
};

// What the emulated device did that a person would have seen elsewhere.
struct StoreEvent {
    std::string kind; // "submitted", "sent", "sync", "display", "close-inbox"
    std::string detail;
};

} // namespace platform::pim
