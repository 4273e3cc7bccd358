/*
 * Looks up each setting in the registry on every call, through a RegistryKey that lives only for
 * that call. No value is cached here, and a failed read falls back to the default.
 */
#include "foundation/SharedKeys.h"

#include "foundation/RegistryKey.h"

namespace Trelin {

namespace {

std::uint32_t ReadDword(const char16_t *name, std::uint32_t fallback)
{
    RegistryKey key(platform::registry::HKEY_LOCAL_MACHINE, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
    std::uint32_t value = 0;
    // Only a failed read gives the fallback; a stored 0 is returned as 0.
    return key.GetDWORD(Bstrlib::BString(name), value) ? value : fallback;
}

} // namespace

std::uint32_t SharedKeys::CloseGuardWParam() { return ReadDword(u"CloseGuardWParam", kDefaultCloseGuardWParam); }

std::uint32_t SharedKeys::CloseGuardLParam() { return ReadDword(u"CloseGuardLParam", kDefaultCloseGuardLParam); }

std::uint32_t SharedKeys::PingKey() { return ReadDword(u"PingKey", kDefaultPingKey); }

std::array<std::uint8_t, 32> SharedKeys::StampKey()
{
    RegistryKey key(platform::registry::HKEY_LOCAL_MACHINE, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
    BinaryRegistryData data;
    std::array<std::uint8_t, 32> stamp = kDefaultStampKey;
    // Testing the size before copying means the default is replaced whole or not at all: a 16-byte
    // value changes none of its bytes.
    if (key.GetBinary(Bstrlib::BString(u"StartMovieStampKey"), data) && data.GetSize() == stamp.size())
        std::copy(data.GetData(), data.GetData() + stamp.size(), stamp.begin());
    return stamp;
}

} // namespace Trelin
