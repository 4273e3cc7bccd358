#pragma once
// Text as the pages carry it in an address's query (a store's name) and trace it
// back: two lower-case hexadecimal digits a byte.
#include <string>

namespace shelltest {

inline std::string Hex(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

inline std::string Unhex(const std::string &digits)
{
    std::string text;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        text += char(std::stoi(digits.substr(i, 2), nullptr, 16));
    return text;
}

} // namespace shelltest
