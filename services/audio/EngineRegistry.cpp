/*
 * Reads the engine's state values from its registry key and writes commands to the same key. The
 * three Send methods go through Write, which stores the argument, if there is one, and then a
 * command word carrying a sequence number. ReadString and Write open and close the key within the
 * call, so what lasts from one command to the next is m_sequence.
 */
#include "services/audio/EngineRegistry.h"

#include <vector>

#include "platform/registry/RegistryApi.h"
#include "services/audio/EngineChannel.h"

namespace Trelin::Services::AudioManager {

namespace reg = platform::registry;

// The caller's value is written only on success, so a default put there beforehand survives a
// failed read.
bool EngineRegistry::ReadDWORD(std::u16string_view name, std::uint32_t &value)
{
    std::uint32_t read = 0;
    if (reg::GetDWORD(reg::HKEY_LOCAL_MACHINE, kEngineKey, name, read) != reg::ERROR_SUCCESS)
        return false;
    value = read;
    return true;
}

bool EngineRegistry::ReadString(std::u16string_view name, std::u16string &value)
{
    reg::Key key;
    if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, kEngineKey, reg::KEY_READ, key) != reg::ERROR_SUCCESS)
        return false;
    std::uint32_t type = 0, size = 0;
    // The first query passes no buffer and yields the type and size; a value that is not REG_SZ is
    // refused before its bytes are fetched.
    bool ok = reg::QueryValue(key, name, &type, nullptr, &size) == reg::ERROR_SUCCESS && type == reg::REG_SZ;
    std::vector<std::uint8_t> data(size + 2);
    ok = ok && reg::QueryValue(key, name, &type, data.data(), &size) == reg::ERROR_SUCCESS;
    reg::CloseKey(key);
    if (!ok)
        return false;
    std::u16string text(reinterpret_cast<const char16_t *>(data.data()), size / 2);
    // The stored size may include terminators; they are cut so that the length counts text alone.
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    value = std::move(text);
    return true;
}

bool EngineRegistry::Send(std::uint16_t id)
{
    return Write(id, Argument::None, 0, {});
}

bool EngineRegistry::SendValue(std::uint16_t id, std::uint32_t value)
{
    return Write(id, Argument::Value, value, {});
}

bool EngineRegistry::SendString(std::uint16_t id, std::u16string_view text)
{
    return Write(id, Argument::Text, 0, text);
}

bool EngineRegistry::Write(std::uint16_t id, Argument kind, std::uint32_t value, std::u16string_view text)
{
    reg::Key key;
    if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, kEngineKey, reg::KEY_WRITE, key) != reg::ERROR_SUCCESS)
        return false;
    // The sequence number makes a repeated command a different word: id 13 at sequence 3 gives
    // 0x0003000D, and at sequence 4 gives 0x0004000D.
    const std::uint32_t word = (static_cast<std::uint32_t>(m_sequence) << 16) | id;
    ++m_sequence; // wraps from 65535 to 0
    // The argument is in place before the word that announces it: whenever the
    // engine reads, it never finds a new word with the last command's argument.
    bool ok = true;
    if (kind == Argument::Value)
        ok = reg::SetValue(key, u"command_value", reg::REG_DWORD, reinterpret_cast<const std::uint8_t *>(&value), 4) ==
             reg::ERROR_SUCCESS;
    if (kind == Argument::Text) {
        std::u16string terminated(text);
        // The terminator is part of the stored size: a text of 2 units takes 6 bytes.
        terminated.push_back(u'\0');
        ok = reg::SetValue(key, u"command_value_string", reg::REG_SZ,
                           reinterpret_cast<const std::uint8_t *>(terminated.data()),
                           static_cast<std::uint32_t>(terminated.size() * 2)) == reg::ERROR_SUCCESS;
    }
    // A command whose argument could not be written is not sent at all.
    ok = ok && reg::SetValue(key, u"command", reg::REG_DWORD, reinterpret_cast<const std::uint8_t *>(&word), 4) ==
                   reg::ERROR_SUCCESS;
    reg::CloseKey(key);
    return ok;
}

} // namespace Trelin::Services::AudioManager
