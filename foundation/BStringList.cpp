/*
 * Cuts a string at each separator and appends the parts, empty ones included, after the items the
 * list already holds.
 */
#include "foundation/BStringList.h"

namespace Bstrlib {

int BStringList::split(const BString &s, char16_t separator)
{
    const std::u16string_view units = s.view();
    size_t p = 0;
    do {
        size_t i = units.find(separator, p);
        if (i == std::u16string_view::npos)
            i = units.size();
        emplace_back(units.data() + p, int(i - p));
        // After a separator at the very end p equals the size, so one last empty part is added.
        p = i + 1;
    } while (p <= units.size());
    return int(size());
}

} // namespace Bstrlib
