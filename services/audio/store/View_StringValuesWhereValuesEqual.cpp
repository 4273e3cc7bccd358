/*
 * Gathers one field's values from the matching songs of each storage, then sorts the combined
 * list.
 */
#include "services/audio/store/View_StringValuesWhereValuesEqual.h"

#include "services/audio/store/TableAccess.h"

namespace Trelin::Services::AudioManager::amdb {

int View_StringValuesWhereValuesEqual::execute(QueryRequest &request)
{
    const platform::cedb::SortOrder order = orderOf(m_fields, 0, {});
    std::vector<platform::cedb::PropValue> values = comparisonValues(request, m_fields);
    // Shared by all the storages' reads; a set made inside the loop would forget the values
    // already gathered from an earlier storage.
    GatheredSet seen;
    for (const std::u16string &storage : m_context.storages.names()) {
        TableAccess table(m_spec, m_context.volume);
        if (table.open(storage, &order, &values))
            table.gatherStringFieldValuesSetWhereValuesEqual(request.externalFieldIds, values, seen, request.pointers,
                                                             request.data);
        table.close();
    }
    // The gathered field is the record's first, hence slot 0.
    sortByText(request, 0);
    return 0;
}

} // namespace Trelin::Services::AudioManager::amdb
