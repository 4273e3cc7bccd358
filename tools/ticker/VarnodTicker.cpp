// Stand-in for the regional ticker library: entry points by plain C names that the
// reader's ordinal table names (1: next entry, 2: scroll speed, 4: launch).
#include "tools/ticker/TickerHeadlines.h"

#include <cstdint>
#include <cstring>

namespace {

int g_next = 0;
char g_lastLaunch[256] = {};

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t VarnodTickerGetEntry(unsigned char *record)
{
    using namespace tickerstandin;
    if (FetchFails())
        return 0;
    const Headline &headline = kHeadlines[g_next];
    g_next = (g_next + 1) % kHeadlineCount;
    PutText(record + 0, 255, headline.image);
    PutText(record + 510, 255, headline.title);
    PutText(record + 765, 1024, headline.summary);
    std::memcpy(record + 1792, &headline.red, 4);
    PutText(record + 1796, 255, headline.title);
    return 1;
}

__attribute__((visibility("default"))) std::int32_t VarnodTickerScrollSpeed()
{
    return tickerstandin::ReportedSpeed();
}

__attribute__((visibility("default"))) void VarnodTickerLaunch(const char *text)
{
    std::strncpy(g_lastLaunch, text ? text : "", sizeof g_lastLaunch - 1);
}

// For tests: what the last launch was handed.
__attribute__((visibility("default"))) const char *VarnodTickerLastLaunch()
{
    return g_lastLaunch;
}

} // extern "C"
