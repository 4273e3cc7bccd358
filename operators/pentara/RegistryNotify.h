#pragma once
// One watched registry value of the favourites panel. The change callback runs
// on the registry's notification thread; Stop waits for one in flight, and no
// callback comes after it.
#include <functional>
#include <string>

#include "platform/registry/RegistryTypes.h"

namespace Trelin::Operator::Krel::Pentara {

class RegistryNotify {
public:
    RegistryNotify() = default;
    ~RegistryNotify() { Stop(); }
    RegistryNotify(const RegistryNotify &) = delete;
    RegistryNotify &operator=(const RegistryNotify &) = delete;

    void Init(std::u16string key, std::u16string value, std::function<void()> onChange);
    // Registers the watch, trying twice more 200 ms apart; a started watch stays as it is.
    bool Start();
    void Stop();
    bool IsStarted() const { return m_notification != 0; }

private:
    std::u16string m_key;
    std::u16string m_value;
    std::function<void()> m_onChange;
    platform::registry::Notification m_notification = 0;
};

} // namespace Trelin::Operator::Krel::Pentara
