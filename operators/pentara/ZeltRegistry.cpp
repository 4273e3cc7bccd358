/*
 * Each call opens its key, does one read or write and closes the key again, so no handle is shared
 * between calls. Reads fill local storage first and assign the caller's value only once everything
 * has been checked, which lets callers pass in their default.
 */
#include "operators/pentara/ZeltRegistry.h"

#include "platform/registry/RegistryApi.h"

#include <cstring>
#include <vector>

namespace Trelin::Operator::Krel::Pentara {

namespace {

namespace reg = platform::registry;

// Strings are read through a buffer of 8,192 bytes.
constexpr std::uint32_t kStringBuffer = 8192;

// Owns one key handle for the length of a scope. A failed open is stored as Key::Null, which the
// callers test and the destructor skips.
class OpenedKey {
public:
    explicit OpenedKey(std::u16string_view path)
    {
        if (reg::CreateKey(reg::Key::LocalMachine, path, m_key) != reg::ERROR_SUCCESS)
            m_key = reg::Key::Null;
    }
    ~OpenedKey()
    {
        if (m_key != reg::Key::Null)
            reg::CloseKey(m_key);
    }
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;
    reg::Key Get() const { return m_key; }
    explicit operator bool() const { return m_key != reg::Key::Null; }

private:
    reg::Key m_key = reg::Key::Null;
};

} // namespace

bool ReadZeltString(std::u16string_view key, std::u16string_view name, Bstrlib::BString &value)
{
    OpenedKey opened(key);
    if (!opened)
        return false;
    std::vector<std::uint8_t> buffer(kStringBuffer);
    std::uint32_t type = 0, size = kStringBuffer;
    if (reg::QueryValue(opened.Get(), name, &type, buffer.data(), &size) != reg::ERROR_SUCCESS || type != reg::REG_SZ)
        return false;
    // Size is in bytes, so an odd last byte is dropped: 7 bytes give 3 characters.
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), buffer.data(), text.size() * 2);
    // Text stored with or without a terminator reads the same, and anything after an inner null is
    // cut: "ab", null, "c" gives "ab".
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos)
        text.resize(nul);
    value = Bstrlib::BString(text);
    return true;
}

bool ReadZeltDword(std::u16string_view key, std::u16string_view name, std::int32_t &value)
{
    OpenedKey opened(key);
    if (!opened)
        return false;
    std::uint32_t type = 0, size = 4, raw = 0;
    if (reg::QueryValue(opened.Get(), name, &type, reinterpret_cast<std::uint8_t *>(&raw), &size) !=
            reg::ERROR_SUCCESS ||
        type != reg::REG_DWORD || size != 4)
        return false;
    // The bits are kept, so a stored 0xFFFFFFFF reads as -1.
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool WriteZeltString(std::u16string_view key, std::u16string_view name, std::u16string_view value)
{
    OpenedKey opened(key);
    if (!opened)
        return false;
    // Length times two, without a terminator, as the panel's peers expect.
    const bool written = reg::SetValue(opened.Get(), name, reg::REG_SZ, reinterpret_cast<const std::uint8_t *>(value.data()),
                                       static_cast<std::uint32_t>(value.size() * 2)) == reg::ERROR_SUCCESS;
    // The flush result is not reported: true means only that the value was set.
    reg::FlushKey(opened.Get());
    return written;
}

bool WriteZeltDword(std::u16string_view key, std::u16string_view name, std::uint32_t value)
{
    OpenedKey opened(key);
    if (!opened)
        return false;
    if (reg::SetValue(opened.Get(), name, reg::REG_DWORD, reinterpret_cast<const std::uint8_t *>(&value), 4) !=
        reg::ERROR_SUCCESS)
        return false;
    reg::FlushKey(opened.Get());
    return true;
}

} // namespace Trelin::Operator::Krel::Pentara
