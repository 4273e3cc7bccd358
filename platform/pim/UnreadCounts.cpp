#include "platform/pim/UnreadCounts.h"

#include "platform/registry/DeviceRegistry.h"

namespace platform::pim {

bool SetUnread(MessageKind kind, std::uint32_t count)
{
    const char16_t *path = u"System\\State\\Messages\\TotalEmail\\Unread";
    if (kind == MessageKind::Sms)
        path = u"System\\State\\Messages\\SMS\\Unread";
    else if (kind == MessageKind::Mms)
        path = u"System\\State\\Messages\\MMS\\Unread";
    else if (kind == MessageKind::Voicemail)
        path = u"System\\State\\Messages\\VMail\\Total\\Unread";
    return registry::WriteDword(registry::Key::CurrentUser, path, u"Count", count);
}

} // namespace platform::pim
