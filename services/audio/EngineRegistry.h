#pragma once
// Reading the engine's state values and writing its commands. Each command word
// is (sequence << 16) | id from the writer's own 16-bit counter, so that two
// commands in a row never carry the same word and the engine sees each one.
#include <cstdint>
#include <string>
#include <string_view>

namespace Trelin::Services::AudioManager {

class EngineRegistry {
public:
    static bool ReadDWORD(std::u16string_view name, std::uint32_t &value);
    static bool ReadString(std::u16string_view name, std::u16string &value);

    // Writes the argument, if any, and then "command", so that the engine finds the
    // argument with the word however late it reads; false when the key cannot be
    // opened (it is never created: no engine, no channel) or a write fails (a
    // command whose argument failed is not written).
    bool Send(std::uint16_t id);
    bool SendValue(std::uint16_t id, std::uint32_t value);
    bool SendString(std::uint16_t id, std::u16string_view text);

    std::uint16_t Sequence() const { return m_sequence; }
    void SetSequence(std::uint16_t sequence) { m_sequence = sequence; }

private:
    enum class Argument { None, Value, Text };
    bool Write(std::uint16_t id, Argument kind, std::uint32_t value, std::u16string_view text);

    std::uint16_t m_sequence = 0;
};

} // namespace Trelin::Services::AudioManager
