#pragma once
// The communications page's settings (flight mode, phone, Bluetooth, WiFi,
// push mail) with their prerequisites. The manager re-evaluates them whenever
// flight mode, the phone or WiFi radio, data or the synchronisation partner
// changes, and fires OnEnabledChanged with the type of each item whose state
// changed. UI thread; the watches only post to the UI dispatcher, under one
// dispatch id of the manager's that its destruction cancels.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/DispatcherHandle.h"
#include "foundation/Event.h"
#include "platform/registry/RegistryTypes.h"
#include "services/machine_status/MachineStatus.h"
#include "services/machine_status/SettingsItemCollection.h"

namespace Trelin::Services::CommunicationsSettings {

class SettingsItemManager {
public:
    // Evaluates once, so items whose requirements hold start enabled.
    SettingsItemManager();
    ~SettingsItemManager();
    SettingsItemManager(const SettingsItemManager &) = delete;
    SettingsItemManager &operator=(const SettingsItemManager &) = delete;

    boost::intrusive_ptr<SettingsItemCollection> GetAllSettingsItems();
    // The first item of that type; false when there is none.
    bool GetEnabled(SettingType::Value type);
    void EvaluateRequirements();

    lodrin::event<void(SettingType::Value)> OnEnabledChanged;

private:
    bool IsMet(SettingsRequirements::Value requirement);

    std::shared_ptr<std::vector<SettingsItem>> m_items;
    std::array<platform::registry::Notification, 5> m_watches{};
    // Where evaluations are posted, and the id they go under: cancelled there as it ends.
    DispatcherHandle m_ui;
    std::uint32_t m_dispatchId;
    MachineStatus m_status;
};

} // namespace Trelin::Services::CommunicationsSettings
