#include "services/machine_status/PersistantStorageProvider.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/registry/RegistryApi.h"

namespace Trelin::Services {

using Bstrlib::BString;

PersistantStorageProvider::PersistantStorageProvider()
    : m_key(std::make_shared<RegistryKey>(platform::registry::HKEY_CURRENT_USER, BString(u"Software\\Qxv\\Trelin")))
{
}

PersistantStorageProvider::~PersistantStorageProvider()
{
    CThreadDispatcher *dispatcher = CThreadDispatcher::Find();
    for (const std::unique_ptr<EventInfo> &record : m_records) {
        if (record->handle)
            platform::registry::CloseNotification(record->handle);
        if (dispatcher)
            dispatcher->CancelAll(record->dispatchId);
        record->event = nullptr;
    }
}

bool PersistantStorageProvider::SetStringValue(const BString &name, const BString &value)
{
    return m_key->SetString(name, value);
}

BString PersistantStorageProvider::GetStringValue(const BString &name)
{
    BString value;
    return m_key->GetString(name, value) ? value : BString();
}

bool PersistantStorageProvider::SetIntValue(const BString &name, std::int32_t value)
{
    return m_key->SetDWORD(name, static_cast<std::uint32_t>(value));
}

std::int32_t PersistantStorageProvider::GetIntValue(const BString &name)
{
    std::uint32_t value = 0;
    return m_key->GetDWORD(name, value) ? static_cast<std::int32_t>(value) : 0;
}

bool PersistantStorageProvider::SetBinaryValue(const BString &name, const BinaryRegistryData &data)
{
    return m_key->SetBinary(name, data);
}

BinaryRegistryData PersistantStorageProvider::GetBinaryValue(const BString &name)
{
    BinaryRegistryData data;
    return m_key->GetBinary(name, data) ? data : BinaryRegistryData();
}

IStorageProvider::ChangedEvent *PersistantStorageProvider::GetValueChangedEvent(const BString &name)
{
    std::unique_ptr<ChangedEvent> &event = m_events[name];
    if (event)
        return event.get();
    event = std::make_unique<ChangedEvent>();

    CThreadDispatcher *dispatcher = CThreadDispatcher::Find();
    auto record = std::make_unique<EventInfo>();
    record->dispatchId = dispatcher ? dispatcher->NewDispatchId() : 0;
    record->event = event.get();
    EventInfo *info = record.get();
    m_records.push_back(std::move(record));

    // Runs on the registry's notification thread: only hands the firing over.
    auto changed = [info](platform::registry::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
        CThreadDispatcher *ui = CThreadDispatcher::Find();
        if (!ui)
            return;
        ui->Post(info->dispatchId, [info] {
            if (info->event)
                info->event->invoke();
        });
    };
    platform::registry::NotifyCallback(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin",
                                       std::u16string_view(name, size_t(name.length())), changed,
                                       reinterpret_cast<std::uintptr_t>(info), info->handle);
    return event.get();
}

} // namespace Trelin::Services
