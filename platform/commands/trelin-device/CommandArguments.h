/*
 * Turns command-line words into checked values, and a setter's success flag into an exit status.
 * Commands bound their argument count with ExpectCount before they index the list, then hand
 * single words to the parsers. Done comes last and raises a runtime_error, which keeps a failed
 * write apart from bad input.
 */
#pragma once
// Reading the arguments of the device commands; each throws
// std::invalid_argument with a message for the user.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace trelin_device {

inline std::uint32_t ParseNumber(const std::string &text, std::uint32_t max, const char *what)
{
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8.
        value = std::stoul(text, &used, 0);
    } catch (const std::exception &) {
        // Nothing used means the length test below refuses the text, just as it refuses trailing
        // characters.
        used = 0;
    }
    // stoul accepts a minus sign and wraps the result round, so the sign is looked for in the
    // text.
    if (text.empty() || used != text.size() || text[0] == '-' || value > max)
        throw std::invalid_argument(std::string(what) + " must be a number from 0 to " + std::to_string(max) +
                                    ", not \"" + text + "\"");
    return std::uint32_t(value);
}

inline bool ParseSwitch(const std::string &text, const char *on, const char *off)
{
    if (text == on)
        return true;
    if (text == off)
        return false;
    throw std::invalid_argument(std::string("expected ") + on + " or " + off + ", not \"" + text + "\"");
}

inline void ExpectCount(const std::vector<std::string> &args, std::size_t low, std::size_t high, const char *usage)
{
    if (args.size() < low || args.size() > high)
        throw std::invalid_argument(std::string("usage: ") + usage);
}

// "HH:MM" as minutes after midnight.
inline std::uint32_t ParseClockTime(const std::string &text)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        throw std::invalid_argument("a time is HH:MM, not \"" + text + "\"");
    return ParseNumber(text.substr(0, colon), 23, "the hour") * 60 + ParseNumber(text.substr(colon + 1), 59, "the minute");
}

inline int Done(bool ok)
{
    if (!ok)
        throw std::runtime_error("the device's registry could not be written");
    return 0;
}

} // namespace trelin_device
