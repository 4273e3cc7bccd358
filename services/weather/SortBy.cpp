/*
 * Stores the name of the sort field; an empty name or cityName throws before the assignment, so
 * the former field stays.
 */
#include "services/weather/SortBy.h"

#include <stdexcept>

namespace Trelin::Services::CitiesDatabase {

void SortBy::SetSortField(const Bstrlib::BString &field)
{
    if (field.length() == 0)
        throw std::runtime_error("Invalid parameter");
    if (field == u"cityName")
        throw std::runtime_error("Don't sort by cityName, sort by id (due to localization).");
    m_field = field;
}

} // namespace Trelin::Services::CitiesDatabase
