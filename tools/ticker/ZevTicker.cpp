// Stand-in for the vendor ticker library: "GetNextEntry" fills UTF-16 fixed fields
// (the summaries carry a little markup, as the vendor's feeds do), "OnDetailClick"
// takes the id of the entry to open.
#include "tools/ticker/TickerHeadlines.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

int g_next = 0;
std::int32_t g_lastDetail = -1;

void PutWide(unsigned char *field, const std::string &text)
{
    // 254 units at most, so the field keeps a NUL; the texts are ASCII.
    const std::size_t length = text.size() < 254 ? text.size() : 254;
    for (std::size_t i = 0; i < length; ++i) {
        field[2 * i] = static_cast<unsigned char>(text[i]);
        field[2 * i + 1] = 0;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t GetNextEntry(unsigned char *record)
{
    using namespace tickerstandin;
    if (FetchFails())
        return 0;
    std::memset(record, 0, 2044);
    const int index = g_next;
    const Headline &headline = kHeadlines[index];
    g_next = (g_next + 1) % kHeadlineCount;
    PutWide(record + 0, headline.title);
    PutWide(record + 510, std::string("<b>") + headline.summary + "</b>");
    PutWide(record + 1020, "today");
    PutWide(record + 1530, headline.image);
    const std::int32_t id = index + 1;
    std::memcpy(record + 2040, &id, 4);
    return 1;
}

__attribute__((visibility("default"))) void OnDetailClick(std::int32_t id)
{
    g_lastDetail = id;
}

// For tests: the id the last detail click was handed (-1 before any).
__attribute__((visibility("default"))) std::int32_t ZevTickerLastDetail()
{
    return g_lastDetail;
}

} // extern "C"
