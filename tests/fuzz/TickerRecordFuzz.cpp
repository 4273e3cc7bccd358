// Ticker records come from outside libraries: their fixed fields are read only
// within their own bytes, whatever they hold, and markup removal always ends.
#include "services/rss/RSSReader_API.h"
#include "services/rss/RSSReader_API_ZEV.h"
#include "services/rss/TickerText.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Qxv::Services::RSSReader;
    // The record the library would have filled: exactly its size, so reading past
    // a field's end is caught by the address sanitizer at the record's end.
    std::array<unsigned char, ApiTickerRecord::kSize> record{};
    std::memcpy(record.data(), data, size < record.size() ? size : record.size());

    const auto title = Utf8Field(record.data() + ApiTickerRecord::kTitle, ApiTickerRecord::kTitleSize);
    const auto summary = Utf8Field(record.data() + ApiTickerRecord::kSummary, ApiTickerRecord::kSummarySize);
    const auto launch = Utf8Field(record.data() + ApiTickerRecord::kLaunchText, ApiTickerRecord::kLaunchTextSize);
    if (title.length() > 255 || summary.length() > 1024 || launch.length() > 255)
        std::abort();

    for (std::size_t field : {ZevTickerRecord::kTitle, ZevTickerRecord::kDescription, ZevTickerRecord::kOtherInfo,
                              ZevTickerRecord::kImagePath}) {
        const auto text = Utf16Field(record.data() + field, ZevTickerRecord::kFieldUnits);
        if (text.length() > static_cast<int>(ZevTickerRecord::kFieldUnits))
            std::abort();
        const auto plain = RemoveMarkup(text);
        if (plain.length() > text.length() || plain.view().find(u'<') != std::u16string_view::npos)
            std::abort();
    }
    return 0;
}
