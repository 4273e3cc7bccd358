#pragma once
// The ticker source fed by the vendor ticker library "mProRssInterface.dll"
// ("GetNextEntry", "OnDetailClick"); the vendor's ticker program, named by the
// registry, is started first. Entries are UTF-16 fixed fields.
#include <array>
#include <cstddef>
#include <cstdint>

#include "services/rss/TimedTickerSource.h"

namespace Qxv::Services::RSSReader {

struct ZevTickerRecord {
    static constexpr std::size_t kFieldUnits = 255;
    static constexpr std::size_t kTitle = 0;
    static constexpr std::size_t kDescription = 510;
    static constexpr std::size_t kOtherInfo = 1020;
    static constexpr std::size_t kImagePath = 1530;
    static constexpr std::size_t kEntryId = 2040;
    static constexpr std::size_t kSize = 2044;
};

class RSSReader_API_ZEV : public TimedTickerSource {
public:
    static constexpr const char16_t *kLibrary = u"mProRssInterface.dll";

    RSSReader_API_ZEV();

    bool Init(RSSInfo &info);
    void Launch();

private:
    using GetNextEntry = std::int32_t (*)(unsigned char *record);
    using OnDetailClick = void (*)(std::int32_t id);

    void Tick() override;
    std::int32_t EntryId() const;
    void SetEntryId(std::int32_t id);

    GetNextEntry m_getNextEntry = nullptr;
    OnDetailClick m_onDetailClick = nullptr;
    std::array<unsigned char, ZevTickerRecord::kSize> m_record{};
};

} // namespace Qxv::Services::RSSReader
