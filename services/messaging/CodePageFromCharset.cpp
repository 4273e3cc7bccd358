#include "services/messaging/CodePageFromCharset.h"

#include "platform/text/Charset.h"
#include "platform/text/CodePage.h"
#include "platform/text/Utf.h"

namespace Trelin::messaging {

unsigned CodePageFromCharset(const Bstrlib::BString &charset)
{
    Bstrlib::BString lower = charset;
    lower.tolower();
    if (lower == u"utf-8")
        return platform::text::CodePageUtf8;
    return platform::text::CodePageForCharset(platform::text::ToUtf8(charset.view()));
}

std::u16string DecodeToUtf16(std::string_view bytes, unsigned codePage)
{
    if (codePage == 0)
        codePage = kDefaultMailCodePage;
    std::u16string wide;
    if (!platform::text::AppendCodePage(wide, codePage, bytes))
        platform::text::AppendCodePage(wide, kDefaultMailCodePage, bytes);
    return wide;
}

std::string DecodeToUtf8(std::string_view bytes, unsigned codePage)
{
    return platform::text::ToUtf8(DecodeToUtf16(bytes, codePage));
}

} // namespace Trelin::messaging
