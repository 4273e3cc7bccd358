#pragma once
// The shell's settings store: values by provider id (0 in memory for the life of
// the process, 1 persistent under HKCU "Software\Qxv\Trelin"), each name with
// its own change event. UI thread only.
#include "foundation/RefCounted.h"
#include "services/machine_status/IStorageProvider.h"

#include <map>
#include <memory>

namespace Trelin::Services {

class Store : public RefCounted {
public:
    static constexpr std::int32_t kMemoryProvider = 0;
    static constexpr std::int32_t kPersistentProvider = 1;

    // Made on first use for ids 0 and 1; null for any other id.
    IStorageProvider *GetProvider(int id);

    // With an unknown provider id the setters do nothing and the getters give
    // the empty value.
    void SetStringValue(int id, const Bstrlib::BString &name, const Bstrlib::BString &value);
    Bstrlib::BString GetStringValue(int id, const Bstrlib::BString &name);
    void SetIntValue(int id, const Bstrlib::BString &name, std::int32_t value);
    std::int32_t GetIntValue(int id, const Bstrlib::BString &name);
    IStorageProvider::ChangedEvent *GetValueChangedEvent(int id, const Bstrlib::BString &name);
    // Binary settings live in memory only, whatever the id.
    BinaryRegistryData GetBinaryValue(int id, const Bstrlib::BString &name);

    // "store_0", "store_1", ... in order of calls.
    Bstrlib::BString GenerateKey();

private:
    std::map<int, std::unique_ptr<IStorageProvider>> m_providers;
    std::uint32_t m_keyCounter = 0;
};

} // namespace Trelin::Services
