#include "services/machine_status/Store.h"

#include "services/machine_status/MemoryStorageProvider.h"
#include "services/machine_status/PersistantStorageProvider.h"

namespace Trelin::Services {

using Bstrlib::BString;

IStorageProvider *Store::GetProvider(int id)
{
    const auto found = m_providers.find(id);
    if (found != m_providers.end())
        return found->second.get();
    std::unique_ptr<IStorageProvider> made;
    if (id == kMemoryProvider)
        made = std::make_unique<MemoryStorageProvider>();
    else if (id == kPersistentProvider)
        made = std::make_unique<PersistantStorageProvider>();
    else
        return nullptr;
    IStorageProvider *provider = made.get();
    m_providers.emplace(id, std::move(made));
    return provider;
}

void Store::SetStringValue(int id, const BString &name, const BString &value)
{
    if (IStorageProvider *provider = GetProvider(id))
        provider->SetStringValue(name, value);
}

BString Store::GetStringValue(int id, const BString &name)
{
    IStorageProvider *provider = GetProvider(id);
    return provider ? provider->GetStringValue(name) : BString();
}

void Store::SetIntValue(int id, const BString &name, std::int32_t value)
{
    if (IStorageProvider *provider = GetProvider(id))
        provider->SetIntValue(name, value);
}

std::int32_t Store::GetIntValue(int id, const BString &name)
{
    IStorageProvider *provider = GetProvider(id);
    return provider ? provider->GetIntValue(name) : 0;
}

IStorageProvider::ChangedEvent *Store::GetValueChangedEvent(int id, const BString &name)
{
    IStorageProvider *provider = GetProvider(id);
    return provider ? provider->GetValueChangedEvent(name) : nullptr;
}

BinaryRegistryData Store::GetBinaryValue(int, const BString &name)
{
    return GetProvider(kMemoryProvider)->GetBinaryValue(name);
}

BString Store::GenerateKey()
{
    BString key;
    key.format(u"store_%u", m_keyCounter++);
    return key;
}

} // namespace Trelin::Services
