#pragma once
// Restriction texts of contact queries ("[FileAs] = \"Smith\"", "([X] >= 5 OR
// [QxvFavorite] = TRUE)") turned into an SQL condition with bound parameters.
// Field names come only from the store's fields; anything the grammar does not
// know is refused, never passed on. Sizes and nesting are bounded.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::pim {

struct SqlCondition {
    std::string sql;  // column names and placeholders only
    std::vector<std::variant<std::int64_t, std::u16string>> parameters;
};

constexpr std::size_t kMaxRestrictionLength = 4096;
constexpr int kMaxRestrictionDepth = 32;

// False with a message naming the problem when the text is not a restriction.
bool ParseRestriction(std::u16string_view text, SqlCondition &out, std::string &error);

// A sort text: one field name, bracketed or bare. Gives the ORDER BY expression.
bool ParseSort(std::u16string_view text, bool descending, std::string &orderBy, std::string &error);

} // namespace platform::pim
