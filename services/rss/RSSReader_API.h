#pragma once
// The ticker source fed by the regional ticker library "varnodcddll.dll": its
// entry points are found by export ordinal (1: next entry, 2: scroll speed,
// 4: launch), the next entry is fetched on every tick, and each entry sets the
// time to the next one from its scroll speed.
#include <array>
#include <cstddef>
#include <cstdint>

#include "services/rss/TimedTickerSource.h"

namespace Qxv::Services::RSSReader {

// The library's entry record; texts are UTF-8 in fixed fields.
struct ApiTickerRecord {
    static constexpr std::size_t kSize = 2052;
    static constexpr std::size_t kImagePath = 0, kImagePathSize = 255;
    static constexpr std::size_t kTitle = 510, kTitleSize = 255;
    static constexpr std::size_t kSummary = 765, kSummarySize = 1024;
    static constexpr std::size_t kRedFlag = 1792;
    static constexpr std::size_t kLaunchText = 1796, kLaunchTextSize = 255;
};

class RSSReader_API : public TimedTickerSource {
public:
    static constexpr const char16_t *kLibrary = u"varnodcddll.dll";
    static constexpr std::int32_t kDefaultSpeed = 100;

    RSSReader_API();

    bool Init(RSSInfo &info);
    void Launch();

    // Seconds an entry takes to scroll at a speed (0 taken as the default).
    static std::int32_t ScrollTimeFor(std::int32_t speed);

private:
    using GetEntry = std::int32_t (*)(unsigned char *record);
    using ScrollSpeed = std::int32_t (*)();
    using LaunchEntry = void (*)(const char *text);

    void Tick() override;

    GetEntry m_getEntry = nullptr;
    ScrollSpeed m_scrollSpeed = nullptr;
    LaunchEntry m_launch = nullptr;
    std::array<unsigned char, ApiTickerRecord::kSize> m_record{};
};

} // namespace Qxv::Services::RSSReader
