/*
 * Reads and writes settings through one registry key and turns registry notifications into change
 * events. The first request for a name's event makes a record and opens a watch; the watch's
 * callback posts to the dispatcher, and the posted call invokes the event. The destructor takes
 * this apart in the opposite direction.
 */
#include "services/machine_status/PersistantStorageProvider.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/registry/RegistryApi.h"

namespace Trelin::Services {

namespace reg = platform::registry;

PersistantStorageProvider::PersistantStorageProvider()
    : m_key(std::make_shared<RegistryKey>(reg::HKEY_CURRENT_USER, Bstrlib::BString(u"Software\\Qxv\\Trelin")))
{
}

PersistantStorageProvider::~PersistantStorageProvider()
{
    CThreadDispatcher *dispatcher = CThreadDispatcher::Find();
    for (auto &record : m_records) {
        // The watch is closed before its posts are cancelled; the other way round, an open watch
        // could post again after the cancel.
        reg::CloseNotification(record->notification);
        record->notification = 0;
        if (dispatcher)
            dispatcher->CancelAll(record->dispatchId);
        record->event = nullptr;
    }
}

bool PersistantStorageProvider::SetStringValue(const Bstrlib::BString &name, const Bstrlib::BString &value)
{
    return m_key->SetString(name, value);
}

Bstrlib::BString PersistantStorageProvider::GetStringValue(const Bstrlib::BString &name)
{
    Bstrlib::BString value;
    m_key->GetString(name, value);
    return value;
}

bool PersistantStorageProvider::SetIntValue(const Bstrlib::BString &name, std::int32_t value)
{
    // The cast keeps the bits: -1 is stored as 0xFFFFFFFF, and GetIntValue turns it back into -1.
    return m_key->SetDWORD(name, static_cast<std::uint32_t>(value));
}

std::int32_t PersistantStorageProvider::GetIntValue(const Bstrlib::BString &name)
{
    // This 0 is the answer whenever the read leaves it untouched.
    std::uint32_t value = 0;
    m_key->GetDWORD(name, value);
    return static_cast<std::int32_t>(value);
}

bool PersistantStorageProvider::SetBinaryValue(const Bstrlib::BString &name, const BinaryRegistryData &data)
{
    return m_key->SetBinary(name, data);
}

BinaryRegistryData PersistantStorageProvider::GetBinaryValue(const Bstrlib::BString &name)
{
    BinaryRegistryData data;
    m_key->GetBinary(name, data);
    return data;
}

bool PersistantStorageProvider::DeleteValue(const Bstrlib::BString &name)
{
    return m_key->DeleteValue(name);
}

IStorageProvider::ChangedEvent *PersistantStorageProvider::GetValueChangedEvent(const Bstrlib::BString &name)
{
    auto &event = m_events[name];
    if (event)
        return event.get();
    // Each name has its own dispatch id, by which the destructor cancels its posts. Should this
    // line throw, the map slot stays null and the next request starts over.
    const std::uint32_t dispatchId = CThreadDispatcher::Current()->NewDispatchId();
    event = std::make_unique<ChangedEvent>();
    auto record = std::make_unique<EventInfo>();
    record->dispatchId = dispatchId;
    record->event = event.get();
    // The callback keeps this raw pointer. The vector may grow and move its unique_ptrs, but the
    // record itself stays where it is on the heap.
    EventInfo *info = record.get();
    m_records.push_back(std::move(record));
    reg::NotifyCallback(
        reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", name.view(),
        [info](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
            // Handlers run from the dispatcher's queue, not inside the registry callback; without
            // a dispatcher the notification is dropped.
            if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
                dispatcher->Post(info->dispatchId, [info] {
                    if (info->event)
                        info->event->invoke();
                });
        },
        reinterpret_cast<std::uintptr_t>(info), info->notification);
    return event.get();
}

} // namespace Trelin::Services
