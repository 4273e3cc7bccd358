#pragma once
#include "foundation/BString.h"

#include <vector>

namespace Bstrlib {

// An ordered list of strings, joined by BString(list, separator).
class BStringList : public std::vector<BString>
{
public:
    using std::vector<BString>::vector;

    // Appends the parts of s between separators (k separators give k + 1 parts)
    // and returns the new number of items.
    int split(const BString &s, char16_t separator);
};

} // namespace Bstrlib
