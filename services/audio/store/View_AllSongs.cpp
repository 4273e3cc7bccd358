/*
 * Appends each storage's songs, read table by table, to the one request and then sorts the
 * combined records by title, as only a sort after the loop can order songs across storages.
 */
#include "services/audio/store/View_AllSongs.h"

#include "services/audio/store/TableAccess.h"

namespace Trelin::Services::AudioManager::amdb {

int View_AllSongs::execute(QueryRequest &request)
{
    for (const std::u16string &storage : m_context.storages.names()) {
        TableAccess table(m_spec, m_context.volume);
        if (table.open(storage))
            table.readRecords(request.externalFieldIds, request.pointers, request.data);
        table.close();
    }
    sortByText(request, m_spec.getFieldSlot(request.externalFieldIds, FID_SONG_TITLE));
    return 0;
}

} // namespace Trelin::Services::AudioManager::amdb
