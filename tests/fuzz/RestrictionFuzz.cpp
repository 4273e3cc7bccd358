// Restriction and sort texts of contact queries: refused or turned into SQL
// that names only the store's columns, with every value a parameter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pim/Restriction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[i / 2] = char16_t(data[i] | (data[i + 1] << 8));
    platform::pim::SqlCondition condition;
    std::string error;
    if (platform::pim::ParseRestriction(text, condition, error)) {
        // Quotes of values never reach the SQL text: values are parameters.
        if (condition.sql.find('\'') != std::string::npos || condition.sql.find(';') != std::string::npos)
            std::abort();
        std::size_t placeholders = 0;
        for (char c : condition.sql)
            placeholders += c == '?';
        if (placeholders != condition.parameters.size())
            std::abort();
    } else if (!condition.sql.empty() || error.empty()) {
        std::abort();
    }
    std::string order;
    platform::pim::ParseSort(text, size % 2 == 1, order, error);
    return 0;
}
