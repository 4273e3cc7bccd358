/*
 * Turns registry status codes into plain values and bools for callers that name a value by root,
 * key path and value name. Reads and writes of numbers and text pass root and path straight on,
 * while binary writes and deletes take a key handle first and close it before returning. The
 * status itself is dropped, so a false result does not say why a call failed.
 */
#include "platform/registry/DeviceRegistry.h"

#include "platform/registry/RegistryApi.h"

namespace platform::registry {

namespace reg = platform::registry;

bool TryReadDword(Key root, std::u16string_view path, std::u16string_view name, std::uint32_t &value)
{
    return reg::GetDWORD(root, path, name, value) == reg::ERROR_SUCCESS;
}

std::uint32_t ReadDword(Key root, std::u16string_view path, std::u16string_view name, std::uint32_t fallback)
{
    std::uint32_t value = fallback;
    // The value read counts only on success, so whatever a failed read leaves in it cannot replace
    // the fallback.
    return TryReadDword(root, path, name, value) ? value : fallback;
}

std::u16string ReadString(Key root, std::u16string_view path, std::u16string_view name)
{
    std::u16string buffer(4096, u'\0');
    if (reg::GetString(root, path, name, buffer.data(), std::uint32_t(buffer.size())) != reg::ERROR_SUCCESS)
        return {};
    // Cuts the buffer at its first NUL, so the result has the text's length rather than 4096.
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer;
}

bool WriteDword(Key root, std::u16string_view path, std::u16string_view name, std::uint32_t value)
{
    return reg::SetDWORD(root, path, name, value) == reg::ERROR_SUCCESS;
}

bool WriteString(Key root, std::u16string_view path, std::u16string_view name, std::u16string_view text)
{
    return reg::SetString(root, path, name, text) == reg::ERROR_SUCCESS;
}

bool WriteBinary(Key root, std::u16string_view path, std::u16string_view name, const std::vector<std::uint8_t> &bytes)
{
    Key key = Key::Null;
    if (reg::CreateKey(root, path, key) != reg::ERROR_SUCCESS)
        return false;
    // The result is kept in ok so that the handle is closed on failure too.
    const bool ok = reg::SetValue(key, name, reg::REG_BINARY, bytes.data(), std::uint32_t(bytes.size())) ==
                    reg::ERROR_SUCCESS;
    reg::CloseKey(key);
    return ok;
}

bool DeleteValue(Key root, std::u16string_view path, std::u16string_view name)
{
    Key key = Key::Null;
    if (reg::OpenKey(root, path, reg::KEY_ALL_ACCESS, key) != reg::ERROR_SUCCESS)
        return false;
    const bool ok = reg::DeleteValue(key, name) == reg::ERROR_SUCCESS;
    reg::CloseKey(key);
    return ok;
}

} // namespace platform::registry
