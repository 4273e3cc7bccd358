/*
 * Reads a single table into the request in the sort order picked at construction; a table that
 * does not open adds no records and still gives 0.
 */
#include "services/audio/store/View_Table.h"

#include "services/audio/store/TableAccess.h"

namespace Trelin::Services::AudioManager::amdb {

int View_Table::execute(QueryRequest &request)
{
    TableAccess table(m_spec, m_context.volume);
    if (table.open(m_spec.name(), m_spec.sortSpec(m_sortIndex)))
        table.readRecords(request.externalFieldIds, request.pointers, request.data);
    table.close();
    return 0;
}

} // namespace Trelin::Services::AudioManager::amdb
