/*
 * Fetches entries from an outside library on a timer and copies their texts into the reader's
 * record. Init resolves both exports before it attaches the record; after that each Tick has the
 * library fill one raw byte buffer, decodes the fixed fields out of it and raises changed. The
 * same buffer keeps the entry's id, which Launch hands back to the library.
 */
#include "services/rss/RSSReader_API_ZEV.h"

#include "foundation/DebugPrint.h"
#include "services/rss/TickerKeys.h"
#include "services/rss/TickerProgram.h"
#include "services/rss/TickerText.h"

#include <cstring>

namespace Qxv::Services::RSSReader {

RSSReader_API_ZEV::RSSReader_API_ZEV() : TimedTickerSource(3) {}

bool RSSReader_API_ZEV::Init(RSSInfo &info)
{
    // No result is looked at here: only the library and its two exports decide whether Init
    // succeeds.
    StartTickerProgram(platform::registry::Key::LocalMachine, kZevTickerKey, u"hidden");
    if (!LoadLibrary(kLibrary))
        return false;
    m_getNextEntry = reinterpret_cast<GetNextEntry>(Entry("GetNextEntry"));
    m_onDetailClick = reinterpret_cast<OnDetailClick>(Entry("OnDetailClick"));
    if (!m_getNextEntry || !m_onDetailClick)
        return false;
    // Attached last, so a first Init that fails leaves m_info null and no record is written.
    Attach(info);
    return true;
}

std::int32_t RSSReader_API_ZEV::EntryId() const
{
    std::int32_t id = 0;
    // Copied as bytes because the buffer is a plain char array without int32 alignment. The id
    // fills the last four bytes, 2040 to 2043.
    std::memcpy(&id, m_record.data() + ZevTickerRecord::kEntryId, sizeof id);
    return id;
}

void RSSReader_API_ZEV::SetEntryId(std::int32_t id)
{
    std::memcpy(m_record.data() + ZevTickerRecord::kEntryId, &id, sizeof id);
}

void RSSReader_API_ZEV::Tick()
{
    if (m_getNextEntry && m_getNextEntry(m_record.data()) == 0) {
        DebugPrint(u"[RSSReader] - m_fGetNextEntry get data fail\r\n");
        // After a failed fetch Launch passes 0 instead of an id left from the entry before; the
        // record's texts stay and changed is not raised.
        SetEntryId(0);
        return;
    }
    if (!m_info)
        return;

    using R = ZevTickerRecord;
    const unsigned char *record = m_record.data();
    const Bstrlib::BString description = Utf16Field(record + R::kDescription, R::kFieldUnits);
    DebugPrint(u"[RSSReader] - m_MsgInfo.Description\t\t: (%s)\r\n", static_cast<const char16_t *>(description));
    m_info->strTitle = Utf16Field(record + R::kTitle, R::kFieldUnits);
    m_info->strImagePath = Utf16Field(record + R::kImagePath, R::kFieldUnits);
    m_info->strDescription = RemoveMarkup(description);
    m_info->strOtherInfo = Utf16Field(record + R::kOtherInfo, R::kFieldUnits);
    DebugPrint(u"[RSSReader] - get data\r\n");
    DebugPrint(u"\t\tTitle\t\t: (%s)\r\n", static_cast<const char16_t *>(m_info->strTitle));
    DebugPrint(u"\t\tSum\t\t\t: (%s)\r\n", static_cast<const char16_t *>(m_info->strDescription));
    DebugPrint(u"\t\tOtherInfo   : (%s)\r\n", static_cast<const char16_t *>(m_info->strOtherInfo));
    DebugPrint(u"\t\tImage\t\t: (%s)\r\n", static_cast<const char16_t *>(m_info->strImagePath));
    changed.invoke();
}

void RSSReader_API_ZEV::Launch()
{
    if (m_onDetailClick)
        m_onDetailClick(EntryId());
}

} // namespace Qxv::Services::RSSReader
