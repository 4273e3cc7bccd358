/*
 * Routes named values to a memory or a persistent storage provider, chosen by number. The
 * accessors go through Provider, which turns an unknown number into an exception, while
 * GetProvider answers null for it. A provider is created when first asked for and then kept in
 * m_providers, so later calls with that number reach the same object and its values.
 */
#include "services/machine_status/Store.h"

#include <stdexcept>
#include <string>

#include "services/machine_status/MemoryStorageProvider.h"
#include "services/machine_status/PersistantStorageProvider.h"

namespace Trelin::Services {

void Store::SetStringValue(std::int32_t provider, const Bstrlib::BString &name, const Bstrlib::BString &value)
{
    Provider(provider, "SetStringValue").SetStringValue(name, value);
}

void Store::SetIntValue(std::int32_t provider, const Bstrlib::BString &name, std::int32_t value)
{
    Provider(provider, "SetIntValue").SetIntValue(name, value);
}

Bstrlib::BString Store::GetStringValue(std::int32_t provider, const Bstrlib::BString &name)
{
    return Provider(provider, "GetStringValue").GetStringValue(name);
}

std::int32_t Store::GetIntValue(std::int32_t provider, const Bstrlib::BString &name)
{
    return Provider(provider, "GetIntValue").GetIntValue(name);
}

void Store::DeleteValue(std::int32_t provider, const Bstrlib::BString &name)
{
    Provider(provider, "DeleteValue").DeleteValue(name);
}

IStorageProvider::ChangedEvent *Store::GetValueChangedEvent(std::int32_t provider, const Bstrlib::BString &name)
{
    return Provider(provider, "GetValueChangedEvent").GetValueChangedEvent(name);
}

BinaryRegistryData Store::GetBinaryValue(std::int32_t, const Bstrlib::BString &name)
{
    // The provider number is ignored: binary values are always read from the memory provider.
    return Provider(kMemoryProvider, "GetBinaryValue").GetBinaryValue(name);
}

Bstrlib::BString Store::GenerateKey()
{
    Bstrlib::BString key;
    // Successive calls give successive names, such as store_7 and then store_8. No provider is
    // asked whether the name is already taken.
    key.format(u"store_%u", m_keyCounter++);
    return key;
}

IStorageProvider *Store::GetProvider(std::int32_t provider)
{
    // The map keeps ownership; callers get a plain pointer they must not delete.
    auto found = m_providers.find(provider);
    if (found != m_providers.end())
        return found->second.get();
    std::unique_ptr<IStorageProvider> made;
    if (provider == kMemoryProvider)
        made = std::make_unique<MemoryStorageProvider>();
    else if (provider == kPersistentProvider)
        made = std::make_unique<PersistantStorageProvider>();
    else
        return nullptr;
    // Inserted only once construction has succeeded, so neither an unknown number nor a throwing
    // constructor leaves an empty entry behind.
    return m_providers.emplace(provider, std::move(made)).first->second.get();
}

IStorageProvider &Store::Provider(std::int32_t provider, const char *method)
{
    if (IStorageProvider *found = GetProvider(provider))
        return *found;
    // The method name is passed in for this message: an unknown number 9 reads "Store::GetIntValue
    // has no storage provider 9."
    throw std::invalid_argument(std::string("Store::") + method + " has no storage provider " +
                                std::to_string(provider) + ".");
}

} // namespace Trelin::Services
