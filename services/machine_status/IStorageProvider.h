#pragma once
// Where the settings store keeps the values of one provider id.
#include "foundation/BString.h"
#include "foundation/BinaryRegistryData.h"
#include "foundation/Event.h"

#include <cstdint>

namespace Trelin::Services {

class IStorageProvider {
public:
    using ChangedEvent = lodrin::event<void()>;

    virtual ~IStorageProvider() = default;

    virtual bool SetStringValue(const Bstrlib::BString &name, const Bstrlib::BString &value) = 0;
    // Empty when absent.
    virtual Bstrlib::BString GetStringValue(const Bstrlib::BString &name) = 0;
    virtual bool SetIntValue(const Bstrlib::BString &name, std::int32_t value) = 0;
    // 0 when absent.
    virtual std::int32_t GetIntValue(const Bstrlib::BString &name) = 0;
    virtual bool SetBinaryValue(const Bstrlib::BString &name, const BinaryRegistryData &data) = 0;
    virtual BinaryRegistryData GetBinaryValue(const Bstrlib::BString &name) = 0;
    // The value of any type gone, so that the name is no longer there at all;
    // true also when there was none.
    virtual bool DeleteValue(const Bstrlib::BString &name) = 0;
    // Made on first request; the provider keeps it.
    virtual ChangedEvent *GetValueChangedEvent(const Bstrlib::BString &name) = 0;
};

} // namespace Trelin::Services
