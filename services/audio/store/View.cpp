/*
 * Turns a request into what the database needs, and orders the records it returns.
 * comparisonValues() and orderOf() both translate external field ids through the table's spec,
 * keeping the order of the ids given. sortByText() works afterwards on the record pointers already
 * in the request.
 */
#include "services/audio/store/View.h"

#include <algorithm>
#include <string_view>

namespace Trelin::Services::AudioManager::amdb {

using namespace platform::cedb;

bool View::checkSortingFields(std::uint32_t) const
{
    return true;
}

std::vector<PropValue> View::comparisonValues(const QueryRequest &request, const std::vector<std::uint32_t> &fields) const
{
    std::vector<PropValue> values(fields.size());
    // Value i of the request belongs to field i. Fields past the third keep a default entry, as a
    // request carries three values.
    for (std::size_t i = 0; i < fields.size() && i < request.values.size(); ++i) {
        const QueryValue &value = request.values[i];
        values[i].propId = m_spec.getEDBPropertyID(fields[i]);
        values[i].present = true;
        // The field's type decides, not the request's: a value of the other type becomes empty
        // text or 0.
        if (TypeOf(values[i].propId) == CEVT_LPWSTR)
            values[i].text = value.type == QueryValue::String ? value.text : std::u16string();
        else
            values[i].integer = value.type == QueryValue::Integer ? value.integer : 0;
    }
    return values;
}

SortOrder View::orderOf(const std::vector<std::uint32_t> &fields, std::uint32_t keyFlags,
                        const std::vector<std::uint32_t> &flags) const
{
    SortOrder order;
    order.keyFlags = keyFlags;
    // Fields without a matching entry in flags get 0.
    for (std::size_t i = 0; i < fields.size(); ++i)
        order.props.push_back({m_spec.getEDBPropertyID(fields[i]), i < flags.size() ? flags[i] : 0});
    return order;
}

void View::sortByText(QueryRequest &request, std::int32_t slot)
{
    Record *begin = request.pointers.data();
    // Only the pointers move. Records with equal text keep their earlier order, and the comparison
    // goes by UTF-16 units, so "Z" comes before "a". slot must be that of a string field, since
    // the union is read as a pointer.
    std::stable_sort(begin, begin + request.pointers.count(), [slot](Record a, Record b) {
        return std::u16string_view(a[slot].text) < std::u16string_view(b[slot].text);
    });
}

} // namespace Trelin::Services::AudioManager::amdb
