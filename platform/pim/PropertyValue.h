#pragma once
// One stored value of a contact field: nothing, an integer (numbers, flags and
// dates as file times), a text or bytes (pictures).
#include <cstdint>
#include <string>
#include <vector>

namespace platform::pim {

struct PropertyValue {
    enum class Kind : std::uint8_t { None, Integer, Text, Bytes };
    Kind kind = Kind::None;
    std::int64_t integer = 0;
    std::u16string text;
    std::vector<std::uint8_t> bytes;

    static PropertyValue Integer(std::int64_t v) { PropertyValue p; p.kind = Kind::Integer; p.integer = v; return p; }
    static PropertyValue Text(std::u16string v) { PropertyValue p; p.kind = Kind::Text; p.text = std::move(v); return p; }
    static PropertyValue Bytes(std::vector<std::uint8_t> v) { PropertyValue p; p.kind = Kind::Bytes; p.bytes = std::move(v); return p; }
};

// Result codes, as the contact service expects them of its store.
constexpr std::int32_t S_OK_ = 0;
constexpr std::int32_t E_FAIL_ = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t E_INVALIDARG_ = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t E_UNEXPECTED_ = static_cast<std::int32_t>(0x8000FFFFu);
constexpr std::int32_t E_OUTOFMEMORY_ = static_cast<std::int32_t>(0x8007000Eu);

} // namespace platform::pim
