#pragma once
// The shell's settings store: values by name in one of two providers chosen
// on every call, 0 for memory (the life of the process) and 1 for the registry
// (HKCU "Software\Qxv\Trelin"), each name with a change event. Binary values
// live in memory only. UI thread.
#include <cstdint>
#include <map>
#include <memory>

#include "foundation/RefCounted.h"
#include "services/machine_status/IStorageProvider.h"

namespace Trelin::Services {

class Store : public RefCounted {
public:
    static constexpr std::int32_t kMemoryProvider = 0;
    static constexpr std::int32_t kPersistentProvider = 1;

    Store() = default;

    // The provider's result is dropped. An id other than 0 or 1 throws
    // std::invalid_argument naming the method, here and below.
    void SetStringValue(std::int32_t provider, const Bstrlib::BString &name, const Bstrlib::BString &value);
    void SetIntValue(std::int32_t provider, const Bstrlib::BString &name, std::int32_t value);
    Bstrlib::BString GetStringValue(std::int32_t provider, const Bstrlib::BString &name);
    std::int32_t GetIntValue(std::int32_t provider, const Bstrlib::BString &name);
    // The name gone from the provider (a value of any type); nothing when absent.
    void DeleteValue(std::int32_t provider, const Bstrlib::BString &name);
    IStorageProvider::ChangedEvent *GetValueChangedEvent(std::int32_t provider, const Bstrlib::BString &name);
    // Always from memory; the id is not consulted.
    BinaryRegistryData GetBinaryValue(std::int32_t provider, const Bstrlib::BString &name);

    // "store_0", "store_1", ... in order of calls.
    Bstrlib::BString GenerateKey();

    // Made on first use; null for an id other than 0 or 1.
    IStorageProvider *GetProvider(std::int32_t provider);

private:
    IStorageProvider &Provider(std::int32_t provider, const char *method);

    std::map<std::int32_t, std::unique_ptr<IStorageProvider>> m_providers;
    std::uint32_t m_keyCounter = 0;
};

} // namespace Trelin::Services
