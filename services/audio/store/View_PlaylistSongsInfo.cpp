/*
 * Joins a playlist's rows to the song tables by file path. The rows are read first into local
 * buffers, then each one is looked up in the open song tables in turn, with the hits appended to
 * the request. A row without a hit gets a record built from the row itself, and nothing is sorted
 * afterwards, so the rows' order carries through to the result.
 */
#include "services/audio/store/View_PlaylistSongsInfo.h"

#include <memory>

#include "services/audio/store/TableAccess.h"

namespace Trelin::Services::AudioManager::amdb {

using namespace platform::cedb;

int View_PlaylistSongsInfo::execute(QueryRequest &request)
{
    const TableSpec &rowsSpec = m_context.tables.playlistSongs;
    // Declared outside the block because the loop below still reads the rows after the playlist
    // table object is gone.
    ContinuousBuffer rows;
    SegmentedBuffer rowData;
    {
        PropValue playlist;
        playlist.propId = rowsSpec.getEDBPropertyID(FID_PLAYLISTSONGS_PLAYLIST_UID);
        playlist.present = true;
        playlist.integer = request.values[0].type == QueryValue::Integer ? request.values[0].integer : 0;
        TableAccess table(rowsSpec, m_context.volume);
        const std::vector<PropValue> values{playlist};
        if (table.open(rowsSpec.name(), rowsSpec.sortSpec(0), &values))
            table.readRecordsWhereValuesEqual(FID_PLAYLISTSONGS_SONG_FILEPATH | FID_PLAYLISTSONGS_SONG_TITLE, values,
                                              rows, rowData);
    }
    const SortOrder byPath = orderOf({FID_SONG_FILEPATH}, CEDB_SORT_UNIQUE, {});
    // Opened once and kept for the whole loop, so that a long playlist does not reopen each
    // storage's table for every row.
    std::vector<std::unique_ptr<TableAccess>> songs;
    for (const std::u16string &storage : m_context.storages.names()) {
        auto table = std::make_unique<TableAccess>(m_spec, m_context.volume);
        if (table->open(storage, &byPath))
            songs.push_back(std::move(table));
    }
    const std::uint32_t mask = request.externalFieldIds;
    const std::vector<std::uint32_t> ids = m_spec.propertyIds(mask);
    const std::int32_t pathSlot = m_spec.getFieldSlot(mask, FID_SONG_FILEPATH);
    const std::int32_t titleSlot = m_spec.getFieldSlot(mask, FID_SONG_TITLE);
    for (std::size_t r = 0; r < rows.count(); ++r) {
        const Record row = rows.data()[r];
        PropValue path;
        path.propId = m_spec.getEDBPropertyID(FID_SONG_FILEPATH);
        path.present = true;
        path.text = row[0].text;
        // The count tells whether any storage had the file: 5 before and 6 after means found, 5
        // and 5 means a stand-by record is needed.
        const std::size_t before = request.pointers.count();
        for (auto &table : songs)
            table->readRecordsWhereValuesEqual(mask, {path}, request.pointers, request.data);
        if (request.pointers.count() != before)
            continue;
        // The stand-by record: empty strings and zeros, with the row's path and title.
        std::vector<PropValue> standBy(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            standBy[i].propId = ids[i];
            standBy[i].present = true;
        }
        // A negative slot means the request did not ask for that field, so there is no place to
        // put it.
        if (pathSlot >= 0)
            standBy[static_cast<std::size_t>(pathSlot)].text = row[0].text;
        if (titleSlot >= 0)
            standBy[static_cast<std::size_t>(titleSlot)].text = row[1].text;
        // A record that cannot be built or appended ends the loop; those already appended stay,
        // and the result is still 0.
        const Record record = PropertyValuesToRecordStruct(standBy, m_spec.getRecordSize(mask), request.data);
        if (!record || !request.pointers.appendData(record, 32))
            break;
    }
    return 0;
}

} // namespace Trelin::Services::AudioManager::amdb
