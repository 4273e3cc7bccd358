// A third stand-in ticker library, with headlines of its own, that speaks both
// library readers' interfaces: the regional one (2,052-byte UTF-8 records, by the
// names the reader's ordinal table gives) and the vendor's ("GetNextEntry" with
// UTF-16 records and an entry id, "OnDetailClick"). Installed under either
// library's name, the matching reader takes it.
//
// Its last headline fills every text field to the last byte, with no NUL left in
// it: a reader has to stop at each field's end. TRELIN_TICKER_FAIL=1 makes every
// fetch fail, as with the other two.
#include "tools/ticker/TickerHeadlines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct CoastHeadline {
    const char *title;
    const char *summary;
    const char *image;
    int red;
};

// A title of exactly 255 characters: it fills the UTF-8 field and the UTF-16 one.
const std::string kFullTitle = std::string("Tide tables ") + std::string(255 - 12, 'x');

const CoastHeadline kCoast[] = {
    {"Lighthouse", "The north light shines again after repairs", "\\Windows\\ticker\\light.png", 0},
    {"Gale", "Small craft warning until Sunday", "\\Windows\\ticker\\gale.png", 1},
    {nullptr, "Spring tides this week", "\\Windows\\ticker\\tide.png", 0},
};
constexpr int kCoastCount = sizeof kCoast / sizeof kCoast[0];

int g_regionalNext = 0;
int g_vendorNext = 0;
char g_lastLaunch[256] = {};
std::int32_t g_lastDetail = -1;

const char *TitleOf(const CoastHeadline &headline) { return headline.title ? headline.title : kFullTitle.c_str(); }

// Fills a field with the text; a text as long as the field leaves no NUL.
void PutFull(unsigned char *field, std::size_t size, const char *text)
{
    const std::size_t length = std::min(std::strlen(text), size);
    std::memcpy(field, text, length);
}

void PutWideFull(unsigned char *field, std::size_t units, const char *text)
{
    const std::size_t length = std::min(std::strlen(text), units);
    for (std::size_t i = 0; i < length; ++i) {
        field[2 * i] = static_cast<unsigned char>(text[i]);
        field[2 * i + 1] = 0;
    }
}

} // namespace

extern "C" {

// Regional interface: ordinal 1, 2 and 4 by the reader's names.
__attribute__((visibility("default"))) std::int32_t VarnodTickerGetEntry(unsigned char *record)
{
    if (tickerstandin::FetchFails())
        return 0;
    const CoastHeadline &headline = kCoast[g_regionalNext];
    g_regionalNext = (g_regionalNext + 1) % kCoastCount;
    PutFull(record + 0, 255, headline.image);
    PutFull(record + 510, 255, TitleOf(headline));
    PutFull(record + 765, 1024, headline.summary);
    std::memcpy(record + 1792, &headline.red, 4);
    PutFull(record + 1796, 255, TitleOf(headline));
    return 1;
}

__attribute__((visibility("default"))) std::int32_t VarnodTickerScrollSpeed()
{
    return tickerstandin::ReportedSpeed();
}

__attribute__((visibility("default"))) void VarnodTickerLaunch(const char *text)
{
    // The reader hands a copy that ends; still, never read past the field.
    std::strncpy(g_lastLaunch, text ? text : "", sizeof g_lastLaunch - 1);
}

// Vendor interface.
__attribute__((visibility("default"))) std::int32_t GetNextEntry(unsigned char *record)
{
    if (tickerstandin::FetchFails())
        return 0;
    std::memset(record, 0, 2044);
    const int index = g_vendorNext;
    const CoastHeadline &headline = kCoast[index];
    g_vendorNext = (g_vendorNext + 1) % kCoastCount;
    PutWideFull(record + 0, 255, TitleOf(headline));
    PutWideFull(record + 510, 255, headline.summary);
    PutWideFull(record + 1020, 255, headline.red ? "urgent" : "coast");
    PutWideFull(record + 1530, 255, headline.image);
    const std::int32_t id = 100 + index;
    std::memcpy(record + 2040, &id, 4);
    return 1;
}

__attribute__((visibility("default"))) void OnDetailClick(std::int32_t id)
{
    g_lastDetail = id;
}

// For tests: what the last launch and detail click were handed.
__attribute__((visibility("default"))) const char *CoastTickerLastLaunch()
{
    return g_lastLaunch;
}

__attribute__((visibility("default"))) std::int32_t CoastTickerLastDetail()
{
    return g_lastDetail;
}

} // extern "C"
