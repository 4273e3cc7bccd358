/*
 * Turns the request's values into comparison values, then opens one table in the chosen sort order
 * and reads the matches; a failed open adds nothing and still returns 0.
 */
#include "services/audio/store/View_TableWhereValuesEqual.h"

#include "services/audio/store/TableAccess.h"

namespace Trelin::Services::AudioManager::amdb {

int View_TableWhereValuesEqual::execute(QueryRequest &request)
{
    const std::vector<platform::cedb::PropValue> values = comparisonValues(request, m_fields);
    TableAccess table(m_spec, m_context.volume);
    if (table.open(m_spec.name(), m_spec.sortSpec(m_sortIndex), &values))
        table.readRecordsWhereValuesEqual(request.externalFieldIds, values, request.pointers, request.data);
    table.close();
    return 0;
}

} // namespace Trelin::Services::AudioManager::amdb
