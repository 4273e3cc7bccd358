#pragma once
// The item's texts in the languages it knows: one row per language with the tap
// text (shown when the shell is not running), the launching text and the failure
// text. The row is chosen once, when the plug-in is loaded, from the user's
// interface language.
#include <cstddef>
#include <cstdint>

namespace Trelin::Today {

struct TextRow {
    uint16_t language; // a LANGID
    const char16_t *tap;
    const char16_t *launching;
    const char16_t *failure;
};

class TextTable {
public:
    static constexpr size_t kRows = 27;
    static const TextRow &Row(size_t index);
    // The row for the language: the full LANGID, then its primary language, then US
    // English are looked for in this order, each among all rows; row 0 when none is
    // found. (No row holds a bare primary language, so in practice an exact match or
    // row 0.)
    static size_t Select(uint16_t language);
};

} // namespace Trelin::Today
