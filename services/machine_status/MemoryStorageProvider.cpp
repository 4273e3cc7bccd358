#include "services/machine_status/MemoryStorageProvider.h"

#include "foundation/DebugPrint.h"

namespace Trelin::Services {

using Bstrlib::BString;

bool MemoryStorageProvider::SetStringValue(const BString &name, const BString &value)
{
    if (m_ints.count(name) || m_binaries.count(name))
        return false;
    m_strings[name] = value;
    Fire(name);
    return true;
}

BString MemoryStorageProvider::GetStringValue(const BString &name)
{
    const auto found = m_strings.find(name);
    return found == m_strings.end() ? BString() : found->second;
}

bool MemoryStorageProvider::SetIntValue(const BString &name, std::int32_t value)
{
    DebugPrintKernel(u"MemoryStorageProvider::SetIntValue: %ls %i\n", static_cast<const char16_t *>(name), value);
    if (m_strings.count(name) || m_binaries.count(name))
        return false;
    m_ints[name] = value;
    Fire(name);
    return true;
}

std::int32_t MemoryStorageProvider::GetIntValue(const BString &name)
{
    DebugPrintKernel(u"MemoryStorageProvider::GetIntValue: %ls\n", static_cast<const char16_t *>(name));
    const auto found = m_ints.find(name);
    return found == m_ints.end() ? 0 : found->second;
}

bool MemoryStorageProvider::SetBinaryValue(const BString &name, const BinaryRegistryData &data)
{
    if (m_strings.count(name) || m_ints.count(name))
        return false;
    m_binaries[name] = data;
    Fire(name);
    return true;
}

BinaryRegistryData MemoryStorageProvider::GetBinaryValue(const BString &name)
{
    const auto found = m_binaries.find(name);
    return found == m_binaries.end() ? BinaryRegistryData() : found->second;
}

IStorageProvider::ChangedEvent *MemoryStorageProvider::GetValueChangedEvent(const BString &name)
{
    std::unique_ptr<ChangedEvent> &event = m_events[name];
    if (!event)
        event = std::make_unique<ChangedEvent>();
    return event.get();
}

void MemoryStorageProvider::Fire(const BString &name)
{
    const auto found = m_events.find(name);
    if (found != m_events.end())
        found->second->invoke();
}

} // namespace Trelin::Services
