/*
 * Fetches ticker entries from a library loaded at run time. Init resolves the three functions and
 * attaches the caller's record; each Tick then reads a raw entry into m_record, copies its fields
 * to that record, sets the next interval and fires `changed`. Launch works from the raw entry that
 * the last Tick left in m_record.
 */
#include "services/rss/RSSReader_API.h"

#include "foundation/DebugPrint.h"
#include "services/rss/TickerText.h"

#include <cstring>

namespace Qxv::Services::RSSReader {

namespace {

// The library's exports by ordinal, as this platform names them.
struct OrdinalAlias {
    int ordinal;
    const char *symbol;
};
constexpr OrdinalAlias kAliases[] = {
    {1, "VarnodTickerGetEntry"},
    {2, "VarnodTickerScrollSpeed"},
    {4, "VarnodTickerLaunch"},
};

// Gives null for an ordinal that is not in the table.
const char *SymbolOf(int ordinal)
{
    for (const OrdinalAlias &alias : kAliases)
        if (alias.ordinal == ordinal)
            return alias.symbol;
    return nullptr;
}

} // namespace

RSSReader_API::RSSReader_API() : TimedTickerSource(2) {}

bool RSSReader_API::Init(RSSInfo &info)
{
    if (!LoadLibrary(kLibrary))
        return false;
    m_getEntry = reinterpret_cast<GetEntry>(Entry(SymbolOf(1)));
    m_scrollSpeed = reinterpret_cast<ScrollSpeed>(Entry(SymbolOf(2)));
    m_launch = reinterpret_cast<LaunchEntry>(Entry(SymbolOf(4)));
    if (!m_getEntry || !m_scrollSpeed || !m_launch)
        return false;
    // Reached only when all three functions were found, so a failed Init leaves the caller's
    // record unattached.
    Attach(info);
    return true;
}

std::int32_t RSSReader_API::ScrollTimeFor(std::int32_t speed)
{
    if (speed == 0)
        speed = kDefaultSpeed;
    // A negative speed from the library would make no sense of the division's sign.
    if (speed < 0)
        speed = kDefaultSpeed;
    // Division rounded up: speed 30 gives 3 + 1 = 4, speed 50 gives exactly 2, and speeds above
    // 100 give 1, so the time does not fall to 0.
    return 100 / speed + (100 % speed != 0 ? 1 : 0);
}

void RSSReader_API::Tick()
{
    // Clears the previous entry, so that none of its bytes remain behind a shorter text.
    m_record.fill(0);
    // A 0 means no entry: the shown record and the interval stay as they were and no change is
    // announced.
    if (m_getEntry && m_getEntry(m_record.data()) == 0)
        return;
    if (!m_info)
        return;

    using R = ApiTickerRecord;
    const Bstrlib::BString title = Utf8Field(m_record.data() + R::kTitle, R::kTitleSize);
    const Bstrlib::BString summary = Utf8Field(m_record.data() + R::kSummary, R::kSummarySize);
    std::int32_t red = 0;
    // Copied bytewise, so the flag's offset in the record needs no alignment.
    std::memcpy(&red, m_record.data() + R::kRedFlag, sizeof red);
    DebugPrint(u"[RSSReader] - get data\r\n");
    DebugPrint(u"\t\tTitle : (%s)\r\n", static_cast<const char16_t *>(title));
    DebugPrint(u"\t\tSum   : (%s)\r\n", static_cast<const char16_t *>(summary));
    DebugPrint(u"\t\tIsRed : (%d)\r\n", red);

    m_info->strTitle = title;
    m_info->strImagePath = Utf8Field(m_record.data() + R::kImagePath, R::kImagePathSize);
    m_info->strDescription = summary;
    m_info->strOtherInfo = Bstrlib::BString();
    m_info->IsRed = red;

    m_info->nScrollSpeed = m_scrollSpeed ? m_scrollSpeed() : kDefaultSpeed;
    DebugPrint(u"\t\tSpeed : (%d)\r\n", m_info->nScrollSpeed);
    // Corrected here as well as in ScrollTimeFor, so that the script sees the speed the time was
    // computed from.
    if (m_info->nScrollSpeed <= 0)
        m_info->nScrollSpeed = kDefaultSpeed;
    m_info->iScrollTime = ScrollTimeFor(m_info->nScrollSpeed);
    DebugPrint(u"\t\tScrollTime : (%d)\r\n", m_info->iScrollTime);

    // Two seconds more than the scroll time: at speed 30 the time is 4 and the interval 6.
    SetIntervalSeconds(m_info->iScrollTime + 2);
    // Comes last, because handlers read the record during this call and need every field filled.
    changed.invoke();
}

void RSSReader_API::Launch()
{
    const unsigned char *text = m_record.data() + ApiTickerRecord::kLaunchText;
    // The field is handed over as it is; a copy with a guaranteed end keeps the
    // library from reading past it.
    char launch[ApiTickerRecord::kLaunchTextSize + 1] = {};
    std::memcpy(launch, text, ApiTickerRecord::kLaunchTextSize);
    // Decoded for the debug line only; the library gets the raw bytes.
    const Bstrlib::BString shown = Utf8Field(text, ApiTickerRecord::kLaunchTextSize);
    DebugPrint(u"[RSSReader] - launch application(%s)\r\n", static_cast<const char16_t *>(shown));
    if (m_launch)
        m_launch(launch);
}

} // namespace Qxv::Services::RSSReader
