/*
 * Keeps a fixed list of connection settings, each with an Enabled flag that records whether its
 * requirements held at the last evaluation. The constructor fills the list, registers five watches
 * on status values and evaluates once; after that a change posts EvaluateRequirements to the UI
 * dispatcher, which updates flags and fires the event. Collections handed out share the same
 * vector, so they see new flags without being fetched again.
 */
#include "services/machine_status/SettingsItemManager.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/registry/RegistryApi.h"

namespace Trelin::Services::CommunicationsSettings {

namespace {

SettingsItem Item(SettingType::Value type, std::vector<SettingsRequirements::Value> requirements)
{
    SettingsItem item;
    item.Type = type;
    item.Requirements = std::move(requirements);
    return item;
}

} // namespace

SettingsItemManager::SettingsItemManager()
    : m_items(std::make_shared<std::vector<SettingsItem>>()), m_ui(CThreadDispatcher::Current()->GetHandle()),
      m_dispatchId(m_ui.NewDispatchId())
{
    using R = SettingsRequirements;
    // With no requirements this item is met from the first evaluation on and never changes.
    m_items->push_back(Item(SettingType::AirplaneMode, {}));
    m_items->push_back(Item(SettingType::Phone, {R::AirplaneModeOff}));
    m_items->push_back(Item(SettingType::Bluetooth, {R::AirplaneModeOff}));
    m_items->push_back(Item(SettingType::WiFi, {R::AirplaneModeOff}));
    m_items->push_back(Item(SettingType::MicrosoftPush,
                            {R::InternetAccess, static_cast<R::Value>(R::SyncConfigured), R::AirplaneModeOff}));

    const std::uint32_t id = m_dispatchId;
    // The dispatcher handle and id are captured by value, so the watch callback itself reads no
    // member of the manager; `this` is used only in the posted call.
    auto post = [this, ui = m_ui, id](platform::registry::Notification, std::uintptr_t, const std::uint8_t *,
                                      std::uint32_t) {
        ui.Post(id, [this] { EvaluateRequirements(); });
    };
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    m_status.FlightModeOff.RegisterValueWatch(post, self, m_watches[0]);
    m_status.PhoneRadioOn.RegisterValueWatch(post, self, m_watches[1]);
    m_status.WifiOn.RegisterValueWatch(post, self, m_watches[2]);
    m_status.DataRadioOn.RegisterValueWatch(post, self, m_watches[3]);
    m_status.SyncConfigured.RegisterValueWatch(post, self, m_watches[4]);
    try {
        // Nobody can have subscribed to OnEnabledChanged yet, so this pass only sets the flags. If
        // it throws, the destructor will not run, hence the cleanup by hand below.
        EvaluateRequirements();
    } catch (...) {
        for (auto &watch : m_watches)
            platform::registry::CloseNotification(watch);
        m_ui.CancelAll(m_dispatchId);
        throw;
    }
}

SettingsItemManager::~SettingsItemManager()
{
    // Watches are closed before the posts are cancelled; in the reverse order a change arriving in
    // between could queue another call.
    for (auto &watch : m_watches) {
        platform::registry::CloseNotification(watch);
        watch = 0;
    }
    // Evaluations already posted must not run on a manager that is gone.
    m_ui.CancelAll(m_dispatchId);
}

boost::intrusive_ptr<SettingsItemCollection> SettingsItemManager::GetAllSettingsItems()
{
    return boost::intrusive_ptr<SettingsItemCollection>(new SettingsItemCollection(m_items));
}

bool SettingsItemManager::GetEnabled(SettingType::Value type)
{
    for (const SettingsItem &item : *m_items)
        if (item.Type == type)
            return item.Enabled;
    return false;
}

bool SettingsItemManager::IsMet(SettingsRequirements::Value requirement)
{
    // Switched on as int because SyncConfigured is a plain constant, not an enumerator.
    switch (static_cast<int>(requirement)) {
    case SettingsRequirements::AirplaneModeOff:
        return m_status.FlightModeOff.GetValue();
    case SettingsRequirements::InternetAccess:
        // Either radio being on is enough; no actual connection is tested.
        return m_status.WifiOn.GetValue() || m_status.PhoneRadioOn.GetValue();
    case SettingsRequirements::SyncConfigured:
        return m_status.SyncConfigured.GetValue();
    case SettingsRequirements::CellularRadioOn:
        return m_status.PhoneRadioOn.GetValue();
    // An unknown requirement counts as met, so it never disables an item.
    default:
        return true;
    }
}

void SettingsItemManager::EvaluateRequirements()
{
    for (SettingsItem &item : *m_items) {
        bool met = true;
        for (SettingsRequirements::Value requirement : item.Requirements)
            if (!IsMet(requirement)) {
                met = false;
                break;
            }
        if (met != item.Enabled) {
            // Stored before the event fires, so a handler calling GetEnabled for this type sees
            // the new state. Items later in the list still hold their old one: when flight mode
            // goes on, the Phone handler runs before WiFi has been re-evaluated.
            item.Enabled = met;
            OnEnabledChanged.invoke(item.Type);
        }
    }
}

} // namespace Trelin::Services::CommunicationsSettings
