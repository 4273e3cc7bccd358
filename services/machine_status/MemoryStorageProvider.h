#pragma once
// Settings kept for the life of the process. One name holds one type: a set of
// another type than the name already holds is refused. A set fires the name's
// event (when it was asked for) before it returns.
#include "services/machine_status/IStorageProvider.h"

#include <map>
#include <memory>

namespace Trelin::Services {

class MemoryStorageProvider final : public IStorageProvider {
public:
    bool SetStringValue(const Bstrlib::BString &name, const Bstrlib::BString &value) override;
    Bstrlib::BString GetStringValue(const Bstrlib::BString &name) override;
    bool SetIntValue(const Bstrlib::BString &name, std::int32_t value) override;
    std::int32_t GetIntValue(const Bstrlib::BString &name) override;
    bool SetBinaryValue(const Bstrlib::BString &name, const BinaryRegistryData &data) override;
    BinaryRegistryData GetBinaryValue(const Bstrlib::BString &name) override;
    bool DeleteValue(const Bstrlib::BString &name) override;
    ChangedEvent *GetValueChangedEvent(const Bstrlib::BString &name) override;

private:
    // A set never makes the event; it only fires one that was asked for.
    void Fire(const Bstrlib::BString &name);

    std::map<Bstrlib::BString, std::unique_ptr<ChangedEvent>> m_events;
    std::map<Bstrlib::BString, Bstrlib::BString> m_strings;
    std::map<Bstrlib::BString, std::int32_t> m_ints;
    std::map<Bstrlib::BString, BinaryRegistryData> m_binaries;
};

} // namespace Trelin::Services
