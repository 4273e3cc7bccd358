#pragma once
// Key and value names are matched without regard to case: each is stored with
// a folded form (per UTF-16 unit, Unicode-aware) that lookups compare.
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// The folded form of a name, as UTF-8.
std::string FoldName(std::u16string_view name);

// The components of a backslash-separated key path; empty components (a
// leading, trailing or doubled backslash) are skipped.
std::vector<std::u16string_view> SplitKeyPath(std::u16string_view path);

} // namespace platform::registry
