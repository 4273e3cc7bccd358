#pragma once
// The call history of the benchmarks that show the calls page: 10,000 entries
// written from code as the device root's seed, the same texts the peer's list
// shows, and the page script's cut to the latest calls lifted in that root.
#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace benchcalls {

constexpr int kCalls = 10000;

// The call history both programs show: entry 0 is the latest call.
inline std::string Caller(int index) { return "Caller " + std::to_string(index + 1); }
inline const char *Direction(int index)
{
    static const char *const kDirections[] = {"missed", "incoming", "outgoing"};
    return kDirections[index % 3];
}

inline void WriteCallHistory(const std::string &device)
{
    std::ofstream out(device + "/calllog.txt", std::ios::binary | std::ios::trunc);
    const std::time_t latest = 1796400000; // a December evening, UTC
    for (int i = 0; i < kCalls; ++i) {
        const std::time_t start = latest - std::time_t(i) * 600;
        std::tm utc{};
        gmtime_r(&start, &utc);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
        out << when << '\t' << (i % 3 == 0 ? 0 : 30 + i % 300) << '\t' << Direction(i) << '\t' << "+44 7700 9"
            << (10000 + i) << '\t' << Caller(i) << '\n';
    }
}

// The page may show only the latest calls (an assignment of the store's
// LastNumberOfCalls in its script); its copy in this device root shows all.
// False when the script has no such cut (the list then holds what the page
// chooses to show, which for a drag makes no difference: the same rows are in
// sight).
inline bool LiftHistoryCut(const std::string &device)
{
    const std::string path = device + "/Windows/Trelin/scripts/calls.lua";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The assignment is ASCII: in a UTF-16 script each of its units is one byte
    // and a zero, so the pattern is searched for in that form.
    const bool utf16 = text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE';
    const std::string digits = utf16 ? R"(([1-9]\x00)([0-9]\x00)*)" : "[1-9][0-9]*";
    std::string pattern;
    for (char c : std::string("LastNumberOfCalls")) {
        pattern += c;
        if (utf16)
            pattern += R"(\x00)";
    }
    const std::string space = utf16 ? R"(( \x00)*)" : " *";
    const std::string equals = utf16 ? R"(=\x00)" : "=";
    const std::regex cut(pattern + space + equals + space + digits);
    if (!std::regex_search(text, cut))
        return false;
    std::string zero = "LastNumberOfCalls = 0";
    if (utf16) {
        std::string wide;
        for (char c : zero) {
            wide += c;
            wide += '\0';
        }
        zero = wide;
    }
    text = std::regex_replace(text, cut, zero);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return true;
}

} // namespace benchcalls
