#pragma once
// The lines of a seed file of the emulated phone, read at bounded memory: a
// line longer than the limit is skipped whole (never held), as are blank lines
// and comments ('#' first); a trailing CR is dropped.
#include <cstddef>
#include <istream>
#include <string>

namespace platform::pim {

// A seed file larger than this is not read (the bundled ones are a few kilobytes).
inline constexpr std::size_t kMaxSeedFileBytes = 64u << 20;

class SeedLines {
public:
    SeedLines(std::istream &in, std::size_t maxLine) : m_in(in), m_maxLine(maxLine) {}

    // The next line worth reading; false at the end of the input.
    bool Next(std::string &line);

private:
    std::istream &m_in;
    std::size_t m_maxLine;
};

} // namespace platform::pim
