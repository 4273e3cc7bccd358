#pragma once
// Settings kept as registry values under HKCU "Software\Qxv\Trelin". Setters
// fire nothing themselves: every change, by this process or another, reaches
// the name's event through a registry watch, on the UI thread.
#include "foundation/RegistryKey.h"
#include "platform/registry/RegistryTypes.h"
#include "services/machine_status/IStorageProvider.h"

#include <map>
#include <memory>
#include <vector>

namespace Trelin::Services {

class PersistantStorageProvider final : public IStorageProvider {
public:
    PersistantStorageProvider();
    // Closes every watch and cancels what they posted before the events go.
    ~PersistantStorageProvider() override;

    bool SetStringValue(const Bstrlib::BString &name, const Bstrlib::BString &value) override;
    Bstrlib::BString GetStringValue(const Bstrlib::BString &name) override;
    bool SetIntValue(const Bstrlib::BString &name, std::int32_t value) override;
    std::int32_t GetIntValue(const Bstrlib::BString &name) override;
    // Only rewrites an existing, non-empty binary value.
    bool SetBinaryValue(const Bstrlib::BString &name, const BinaryRegistryData &data) override;
    BinaryRegistryData GetBinaryValue(const Bstrlib::BString &name) override;
    bool DeleteValue(const Bstrlib::BString &name) override;
    // The first request watches the name; needs the UI dispatcher.
    ChangedEvent *GetValueChangedEvent(const Bstrlib::BString &name) override;

private:
    // One per watched name, at a fixed address while its watch is open.
    struct EventInfo {
        platform::registry::Notification notification = 0;
        std::uint32_t dispatchId = 0;
        ChangedEvent *event = nullptr;
    };

    std::shared_ptr<RegistryKey> m_key;
    std::vector<std::unique_ptr<EventInfo>> m_records;
    std::map<Bstrlib::BString, std::unique_ptr<ChangedEvent>> m_events;
};

} // namespace Trelin::Services
