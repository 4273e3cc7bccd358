#pragma once
// The platform's locale string comparison for sorting: texts ordered as the
// user's language sorts them (accents and case as secondary differences), the
// locale taken from the environment (LC_ALL, LC_COLLATE, LANG) when the process
// first compares. Safe from any thread.
#include <string>
#include <string_view>

namespace platform::text {

// Negative, 0 or positive as a sorts before, with or after b.
int CompareForSort(std::u16string_view a, std::u16string_view b);

// Bytes whose plain byte order is the order CompareForSort gives (for callers
// that compare the same texts many times).
std::string SortKey(std::u16string_view text);

} // namespace platform::text
