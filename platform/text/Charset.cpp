/*
 * Maps a charset name, in any ASCII letter case, to a Windows code page number by binary search in
 * a fixed table. Several names may share a number, as "gb2312" and "gbk" share 936. An unknown
 * name gives 0.
 */
#include "platform/text/Charset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace platform::text {

namespace {

// The name must be in lower case, since only the caller's spelling is lowered before the
// comparison.
struct Entry {
    const char *name;
    unsigned codePage;
};

// Kept sorted by name.
constexpr std::array<Entry, 58> kCharsets{{
    {"ascii", 20127},
    {"big5", 950},
    {"cp1250", 1250},
    {"cp1251", 1251},
    {"cp1252", 1252},
    {"cp1253", 1253},
    {"cp1254", 1254},
    {"cp1255", 1255},
    {"cp1256", 1256},
    {"cp1257", 1257},
    {"cp1258", 1258},
    {"cp850", 850},
    {"cp866", 866},
    {"cp932", 932},
    {"cp936", 936},
    {"cp949", 949},
    {"euc-jp", 51932},
    {"euc-kr", 51949},
    {"gb18030", 54936},
    {"gb2312", 936},
    {"gbk", 936},
    {"ibm850", 850},
    {"ibm866", 866},
    {"iso-2022-jp", 50220},
    {"iso-8859-1", 28591},
    {"iso-8859-13", 28603},
    {"iso-8859-15", 28605},
    {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},
    {"koi8-r", 20866},
    {"koi8-u", 21866},
    {"ks_c_5601-1987", 949},
    {"latin1", 28591},
    {"macintosh", 10000},
    {"shift_jis", 932},
    {"sjis", 932},
    {"us-ascii", 20127},
    {"utf-16", 1200},
    {"utf-16be", 1201},
    {"utf-16le", 1200},
    {"utf-7", 65000},
    {"utf-8", 65001},
    {"utf8", 65001},
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"windows-1252", 1252},
    {"windows-1253", 1253},
    {"windows-1254", 1254},
    {"windows-1255", 1255},
    {"windows-1256", 1256},
    {"windows-1257", 1257},
    {"windows-1258", 1258},
}};

} // namespace

unsigned CodePageForCharset(std::string_view name)
{
    // The longest name in the table has 14 characters, so the limit loses no match and bounds the
    // copy below.
    if (name.empty() || name.size() > 32)
        return 0;
    std::string lower(name);
    // Lowered by hand for ASCII only, so the locale has no effect: "UTF-8" becomes "utf-8" and
    // finds 65001.
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // The table must be in strcmp's byte order, not numeric order: "cp1258" stands before "cp850"
    // because '1' sorts before '8'. A misplaced entry could be missed.
    const auto it = std::lower_bound(kCharsets.begin(), kCharsets.end(), lower,
                                     [](const Entry &e, const std::string &key) { return std::strcmp(e.name, key.c_str()) < 0; });
    // The search gives the first entry not below the key, which may be another name: "latin2"
    // lands on "macintosh", hence the equality test.
    if (it != kCharsets.end() && lower == it->name)
        return it->codePage;
    return 0;
}

} // namespace platform::text
