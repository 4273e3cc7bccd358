#pragma once
// Settings kept as registry values under HKCU "Software\Qxv\Trelin". Changes,
// by this process or any other, reach the change events through registry
// watches and the UI dispatcher, never on the writer's thread.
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
    ~PersistantStorageProvider() override;
    PersistantStorageProvider(const PersistantStorageProvider &) = delete;
    PersistantStorageProvider &operator=(const PersistantStorageProvider &) = delete;

    bool SetStringValue(const Bstrlib::BString &name, const Bstrlib::BString &value) override;
    Bstrlib::BString GetStringValue(const Bstrlib::BString &name) override;
    bool SetIntValue(const Bstrlib::BString &name, std::int32_t value) override;
    std::int32_t GetIntValue(const Bstrlib::BString &name) override;
    bool SetBinaryValue(const Bstrlib::BString &name, const BinaryRegistryData &data) override;
    BinaryRegistryData GetBinaryValue(const Bstrlib::BString &name) override;
    ChangedEvent *GetValueChangedEvent(const Bstrlib::BString &name) override;

    // One per watched name; the watch refers to it, so it never moves.
    struct EventInfo {
        platform::registry::Notification handle = 0;
        std::uint32_t dispatchId = 0;
        ChangedEvent *event = nullptr;
    };

private:
    std::shared_ptr<RegistryKey> m_key;
    std::vector<std::unique_ptr<EventInfo>> m_records;
    std::map<Bstrlib::BString, std::unique_ptr<ChangedEvent>> m_events;
};

} // namespace Trelin::Services
