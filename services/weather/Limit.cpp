/*
 * Checks and stores a row limit, changing both fields only after the whole text has passed, so a
 * throw keeps the former limit.
 */
#include "services/weather/Limit.h"

#include <stdexcept>

namespace Trelin::Services::CitiesDatabase {

void Limit::SetLimit(const Bstrlib::BString &text)
{
    const std::u16string_view digits = text.view();
    // Nine digits at most, so the count stays below 1000000000.
    if (digits.empty() || digits.size() > 9)
        throw std::runtime_error("Invalid parameter");
    std::int64_t count = 0;
    for (char16_t unit : digits) {
        if (unit < u'0' || unit > u'9')
            throw std::runtime_error("Invalid parameter");
        count = count * 10 + (unit - u'0');
    }
    m_text = text;
    m_count = count;
}

} // namespace Trelin::Services::CitiesDatabase
