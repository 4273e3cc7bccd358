#include "platform/pim/UnreadCounts.h"

#include "platform/registry/DeviceRegistry.h"

namespace platform::pim {

namespace {

const char16_t *KeyOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Sms: return u"System\\State\\Messages\\SMS\\Unread";
    case MessageKind::Mms: return u"System\\State\\Messages\\MMS\\Unread";
    case MessageKind::Voicemail: return u"System\\State\\Messages\\VMail\\Total\\Unread";
    case MessageKind::Email: break;
    }
    return u"System\\State\\Messages\\TotalEmail\\Unread";
}

} // namespace

bool SetUnread(MessageKind kind, std::uint32_t count)
{
    return registry::WriteDword(registry::Key::CurrentUser, KeyOf(kind), u"Count", count);
}

bool GetUnread(MessageKind kind, std::uint32_t &count)
{
    return registry::TryReadDword(registry::Key::CurrentUser, KeyOf(kind), u"Count", count);
}

} // namespace platform::pim
