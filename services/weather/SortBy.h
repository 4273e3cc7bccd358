#pragma once
// The sort field of a cities search. Cities sort by id, which follows the display
// order of the localised names.
#include "foundation/BString.h"

namespace Trelin::Services::CitiesDatabase {

class SortBy {
public:
    virtual ~SortBy() = default;
    // Throws "Invalid parameter" for an empty name and
    // "Don't sort by cityName, sort by id (due to localization)." for cityName.
    virtual void SetSortField(const Bstrlib::BString &field);
    const Bstrlib::BString &GetField() const noexcept { return m_field; }

private:
    Bstrlib::BString m_field;
};

} // namespace Trelin::Services::CitiesDatabase
