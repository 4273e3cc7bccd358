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

void AppendDecoded(std::u16string &out, std::string_view bytes, unsigned codePage)
{
    if (codePage == 0)
        codePage = kDefaultMailCodePage;
    if (!platform::text::AppendCodePage(out, codePage, bytes))
        platform::text::AppendCodePage(out, kDefaultMailCodePage, bytes);
}

std::u16string DecodeToUtf16(std::string_view bytes, unsigned codePage)
{
    std::u16string wide;
    AppendDecoded(wide, bytes, codePage);
    return wide;
}

std::string DecodeToUtf8(std::string_view bytes, unsigned codePage)
{
    if (!DecodesInPieces(codePage))
        return platform::text::ToUtf8(DecodeToUtf16(bytes, codePage));
    // A slice at a time through a small UTF-16 buffer: a long HTML part would
    // otherwise pass whole through UTF-16, twice its size, on its way to UTF-8.
    constexpr std::size_t kSlice = 64 * 1024;
    std::string utf8;
    utf8.reserve(bytes.size());
    std::u16string wide;
    while (!bytes.empty()) {
        std::size_t cut = bytes.size();
        if (cut > kSlice) {
            cut = DecodableLength(bytes.substr(0, kSlice), codePage);
            if (cut == 0) // cannot happen for these code pages; decoded whole, to be sure
                cut = bytes.size();
        }
        wide.clear();
        AppendDecoded(wide, bytes.substr(0, cut), codePage);
        platform::text::AppendUtf8(utf8, wide);
        bytes.remove_prefix(cut);
    }
    return utf8;
}

bool DecodesInPieces(unsigned codePage)
{
    // Code pages of one byte per character that iconv decodes without a state:
    // not 1255 and 1258, whose decoders hold a letter back for its accents.
    if (codePage >= 28591 && codePage <= 28605)
        return true;
    switch (codePage) {
    case 0: case platform::text::CodePageUtf8: case 20127: case 20866: case 21866: case 10000:
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 860:
    case 861: case 862: case 863: case 864: case 865: case 866: case 869: case 874:
    case 1250: case 1251: case 1252: case 1253: case 1254: case 1256: case 1257:
        return true;
    default:
        return false;
    }
}

std::size_t DecodableLength(std::string_view bytes, unsigned codePage)
{
    if (!DecodesInPieces(codePage))
        return 0;
    if (codePage != platform::text::CodePageUtf8)
        return bytes.size();
    // A UTF-8 sequence is at most four bytes: only one starting among the last four
    // can still be waiting for bytes. Before any byte that starts a character the
    // decoder is in the same state as at the start of a text.
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        const std::size_t needs = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        return back - 1 >= needs ? n : n - back;
    }
    // Four continuation bytes end the text: no sequence is still open.
    return n;
}

} // namespace Trelin::messaging
