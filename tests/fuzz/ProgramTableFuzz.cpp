// The program table "\Windows\programs.txt" lies in the device root, where anyone
// with the device's files can change it: any text gives a target or none, and a
// target found is one of the table's lines, trimmed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/process/ProgramTable.h"
#include "platform/text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view table(reinterpret_cast<const char *>(data), size);
    // The names the shell asks for, and the table's own first name (folded as a lookup folds it).
    std::u16string first = platform::text::FromUtf8(table.substr(0, table.find('\t')));
    for (char16_t &unit : first)
        if (unit >= u'a' && unit <= u'z')
            unit = char16_t(unit - u'a' + u'A');
    for (const std::u16string &name : {std::u16string(u"CTLPNL.EXE"), std::u16string(u"TMAIL"), first}) {
        const std::u16string target = platform::process::ProgramTable::FindInTable(table, name);
        if (target.size() > table.size())
            std::abort();
        if (!target.empty() && (target.front() == u' ' || target.front() == u'\t' || target.back() == u'\r'))
            std::abort();
    }
    return 0;
}
