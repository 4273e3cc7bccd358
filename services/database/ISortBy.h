#pragma once
// The sort order of a store's query: a field text and a direction.
#include "foundation/BString.h"
#include "services/database/DatabaseTypes.h"

namespace Trelin::database {

class ISortBy {
public:
    virtual ~ISortBy() = default;

    void SORTBY(const Bstrlib::BString &field, SortDirection direction)
    {
        m_field = field;
        m_direction = direction;
    }
    const Bstrlib::BString &GetSortText() const noexcept { return m_field; }
    SortDirection GetDirection() const noexcept { return m_direction; }

    static void *s_pvSwigType;

private:
    Bstrlib::BString m_field;
    SortDirection m_direction = Ascending;
};

} // namespace Trelin::database
