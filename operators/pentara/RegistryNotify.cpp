/*
 * Ties one registry value to a callback, from Init through Start to Stop; a nonzero m_notification
 * is the sole mark of a running watch.
 */
#include "operators/pentara/RegistryNotify.h"

#include "foundation/DebugPrint.h"
#include "platform/clock/Clock.h"
#include "platform/registry/RegistryApi.h"

namespace Trelin::Operator::Krel::Pentara {

// Call it before Start, since the notification thread reads m_onChange without a lock.
void RegistryNotify::Init(std::u16string key, std::u16string value, std::function<void()> onChange)
{
    m_key = std::move(key);
    m_value = std::move(value);
    m_onChange = std::move(onChange);
}

bool RegistryNotify::Start()
{
    if (m_notification != 0)
        return true;
    namespace reg = platform::registry;
    // Captures this, so the object must stay at its address until Stop.
    const auto callback = [this](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
        if (m_onChange)
            m_onChange();
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Blocks the calling thread, for 400 ms in all when every attempt fails.
        if (attempt > 0)
            platform::clock::Sleep(200);
        if (reg::NotifyCallback(reg::Key::LocalMachine, m_key, m_value, callback, 0, m_notification) ==
            reg::ERROR_SUCCESS)
            return true;
        // A failed call must not leave a handle behind that would pass for a started watch.
        m_notification = 0;
        DebugPrint(u"QxvPentara RegistryNotify::Start() error %s %s do retry", m_key.c_str(), m_value.c_str());
    }
    DebugPrint(u"QxvPentara RegistryNotify::Start() error %s %s do retry failed", m_key.c_str(), m_value.c_str());
    return false;
}

void RegistryNotify::Stop()
{
    if (m_notification != 0)
        platform::registry::CloseNotification(m_notification);
    m_notification = 0;
}

} // namespace Trelin::Operator::Krel::Pentara
