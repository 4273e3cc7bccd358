/*
 * Holds settings in three maps, one for each type, and the change events in a fourth. A setter
 * looks in the other two maps before it stores, which keeps a name out of two maps at once, and it
 * fires last, so a handler that reads the value back gets the new one. No lock guards the maps, so
 * one instance must not be used from two threads at the same time.
 */
#include "services/machine_status/MemoryStorageProvider.h"

#include "foundation/DebugPrint.h"

namespace Trelin::Services {

bool MemoryStorageProvider::SetStringValue(const Bstrlib::BString &name, const Bstrlib::BString &value)
{
    // A refused set stores nothing and fires nothing; the name has to be deleted before it can
    // take another type.
    if (m_ints.count(name) || m_binaries.count(name))
        return false;
    m_strings[name] = value;
    Fire(name);
    return true;
}

Bstrlib::BString MemoryStorageProvider::GetStringValue(const Bstrlib::BString &name)
{
    auto found = m_strings.find(name);
    return found == m_strings.end() ? Bstrlib::BString() : found->second;
}

bool MemoryStorageProvider::SetIntValue(const Bstrlib::BString &name, std::int32_t value)
{
    DebugPrintKernel(u"MemoryStorageProvider::SetIntValue: %ls %i\n", static_cast<const char16_t *>(name), value);
    if (m_strings.count(name) || m_binaries.count(name))
        return false;
    m_ints[name] = value;
    // Fires even when the new value equals the old one.
    Fire(name);
    return true;
}

std::int32_t MemoryStorageProvider::GetIntValue(const Bstrlib::BString &name)
{
    DebugPrintKernel(u"MemoryStorageProvider::GetIntValue: %ls\n", static_cast<const char16_t *>(name));
    auto found = m_ints.find(name);
    // A missing name and a name of another type both read as 0, just like a stored 0.
    return found == m_ints.end() ? 0 : found->second;
}

bool MemoryStorageProvider::SetBinaryValue(const Bstrlib::BString &name, const BinaryRegistryData &data)
{
    if (m_ints.count(name) || m_strings.count(name))
        return false;
    m_binaries[name] = data;
    Fire(name);
    return true;
}

BinaryRegistryData MemoryStorageProvider::GetBinaryValue(const Bstrlib::BString &name)
{
    auto found = m_binaries.find(name);
    return found == m_binaries.end() ? BinaryRegistryData() : found->second;
}

bool MemoryStorageProvider::DeleteValue(const Bstrlib::BString &name)
{
    // The chain stops at the first map that held the name, which is enough because a name sits in
    // one map only. Deleting an unknown name succeeds without firing.
    if (!m_strings.erase(name) && !m_ints.erase(name) && !m_binaries.erase(name))
        return true;
    Fire(name);
    return true;
}

IStorageProvider::ChangedEvent *MemoryStorageProvider::GetValueChangedEvent(const Bstrlib::BString &name)
{
    // Events are not removed before the provider goes, so the returned pointer stays good for the
    // provider's life and belongs to it.
    auto &event = m_events[name];
    if (!event)
        event = std::make_unique<ChangedEvent>();
    return event.get();
}

void MemoryStorageProvider::Fire(const Bstrlib::BString &name)
{
    // Uses find because indexing would insert a null event for a name nobody asked about.
    auto found = m_events.find(name);
    if (found != m_events.end())
        found->second->invoke();
}

} // namespace Trelin::Services
