#pragma once
// The headlines our stand-in ticker libraries hand out, in turn. The libraries
// read two switches from the environment, so tests and demos can steer them:
// TRELIN_TICKER_FAIL=1 makes every fetch fail, TRELIN_TICKER_SPEED sets the
// scroll speed the regional library reports.
#include <cstdlib>
#include <cstring>

namespace tickerstandin {

struct Headline {
    const char *title;
    const char *summary;
    const char *image;
    int red;
};

inline constexpr Headline kHeadlines[] = {
    {"Harbour", "Ferries run every twenty minutes from today", "\\Windows\\ticker\\ferry.png", 0},
    {"Weather", "Storm warning for the coast tonight", "\\Windows\\ticker\\storm.png", 1},
    {"Sport", "Home side wins the cup in extra time", "\\Windows\\ticker\\cup.png", 0},
    {"Markets", "Shares close higher for a third day", "\\Windows\\ticker\\chart.png", 0},
};
inline constexpr int kHeadlineCount = sizeof kHeadlines / sizeof kHeadlines[0];

inline bool FetchFails()
{
    const char *fail = std::getenv("TRELIN_TICKER_FAIL");
    return fail && std::strcmp(fail, "1") == 0;
}

inline int ReportedSpeed()
{
    const char *speed = std::getenv("TRELIN_TICKER_SPEED");
    return speed ? std::atoi(speed) : 40;
}

// Copies text into a fixed field and leaves at least one NUL behind it.
inline void PutText(unsigned char *field, std::size_t size, const char *text)
{
    std::size_t length = std::strlen(text);
    if (length >= size)
        length = size - 1;
    std::memcpy(field, text, length);
}

} // namespace tickerstandin
