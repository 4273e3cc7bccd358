// An HTML mail body is outside data: any bytes give a text no longer than the
// input, trimmed at both ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/messaging/HtmlTextConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bstrlib::BString out;
    Trelin::messaging::HtmlTextConverter converter(&out);
    converter.Convert(reinterpret_cast<const char *>(data), size);
    const std::u16string_view text = out.view();
    if (text.size() > size)
        std::abort();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n'; };
    if (!text.empty() && (blank(text.front()) || blank(text.back())))
        std::abort();
    return 0;
}
