/*
 * Turns raw bytes of fixed record fields into strings and strips markup from texts.
 */
#include "services/rss/TickerText.h"

#include "platform/text/Utf.h"

#include <string>
#include <string_view>

namespace Qxv::Services::RSSReader {

Bstrlib::BString Utf8Field(const unsigned char *field, std::size_t size)
{
    std::size_t length = 0;
    // The bound is tested before the byte, so field[size] is never read.
    while (length < size && field[length] != 0)
        ++length;
    return Bstrlib::BString(platform::text::FromUtf8(std::string_view(reinterpret_cast<const char *>(field), length)));
}

Bstrlib::BString Utf16Field(const unsigned char *field, std::size_t units)
{
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        // Built from single bytes, low one first, so the field needs no alignment: 0x41, 0x30
        // gives 0x3041.
        const char16_t unit = static_cast<char16_t>(field[2 * i] | (field[2 * i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return Bstrlib::BString(text);
}

Bstrlib::BString RemoveMarkup(const Bstrlib::BString &text)
{
    std::u16string result(text.view());
    for (;;) {
        const std::size_t open = result.find(u'<');
        if (open == std::u16string::npos)
            break;
        const std::size_t close = result.find(u'>', open);
        // Both brackets go: in "a<b>c" open is 1 and close is 3, so three units are erased and
        // "ac" remains. Each pass removes at least the "<", so the loop ends.
        result.erase(open, close == std::u16string::npos ? std::u16string::npos : close - open + 1);
    }
    return Bstrlib::BString(result);
}

} // namespace Qxv::Services::RSSReader
