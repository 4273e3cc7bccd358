/*
 * Stateless converters and unconverters in the shape RegistryValue takes; the unconverters ignore
 * the current raw value, so a write replaces it whole.
 */
#include "services/machine_status/registryvalue/PlainConversions.h"

namespace Trelin::Services {

std::uint32_t RawDword(const std::uint32_t &raw)
{
    return raw;
}

std::uint32_t ReplaceRawDword(const std::uint32_t &, const std::uint32_t &value)
{
    return value;
}

Bstrlib::BString RawString(const Bstrlib::BString &raw)
{
    return raw;
}

Bstrlib::BString ReplaceRawString(const Bstrlib::BString &, const Bstrlib::BString &value)
{
    return value;
}

// A stored 5 reads as true; written back through BoolToRaw it becomes 1.
bool NonZeroFromRaw(const std::uint32_t &raw)
{
    return raw != 0;
}

std::uint32_t BoolToRaw(const std::uint32_t &, const bool &value)
{
    return value ? 1 : 0;
}

} // namespace Trelin::Services
