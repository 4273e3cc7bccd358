/*
 * Collects matching songs from each storage into one request, then orders them together. The sort
 * works on the finished records, so it can use only fields present in the request's mask, found by
 * their slots.
 */
#include "services/audio/store/View_SongsWhereValuesEqual.h"

#include <algorithm>
#include <string_view>

#include "services/audio/store/TableAccess.h"

namespace Trelin::Services::AudioManager::amdb {

void View_SongsWhereValuesEqual::sortSongs(QueryRequest &request, const TableSpec &spec)
{
    const std::uint32_t mask = request.externalFieldIds;
    const auto slotOf = [&](std::uint32_t field) {
        return spec.getFieldSlot(mask, field);
    };
    Record *begin = request.pointers.data();
    Record *end = begin + request.pointers.count();
    // The title is needed as well as album and track, since songs without an album are compared by
    // it.
    if ((mask & FID_SONG_ALBUM) && (mask & FID_SONG_TRACK_INDEX) && (mask & FID_SONG_TITLE)) {
        const auto album = slotOf(FID_SONG_ALBUM), track = slotOf(FID_SONG_TRACK_INDEX), title = slotOf(FID_SONG_TITLE);
        std::stable_sort(begin, end, [=](Record a, Record b) {
            const std::u16string_view albumA(a[album].text), albumB(b[album].text);
            // Just one of the two lacks an album here: with "A" against "" this gives true, so the
            // song with the album goes first.
            if (albumA.empty() != albumB.empty())
                return albumB.empty();
            if (albumA.empty())
                return std::u16string_view(a[title].text) < std::u16string_view(b[title].text);
            if (albumA != albumB)
                return albumA < albumB;
            // Songs with equal album and track keep the order they were read in, as the sort is
            // stable.
            return a[track].integer < b[track].integer;
        });
    } else if (mask & FID_SONG_TITLE) {
        sortByText(request, slotOf(FID_SONG_TITLE));
    }
}

int View_SongsWhereValuesEqual::execute(QueryRequest &request)
{
    // The table is opened in an order built from the comparison fields, and the same values serve
    // both the open and the read.
    const platform::cedb::SortOrder order = orderOf(m_fields, m_keyFlags, m_flags);
    const std::vector<platform::cedb::PropValue> values = comparisonValues(request, m_fields);
    for (const std::u16string &storage : m_context.storages.names()) {
        TableAccess table(m_spec, m_context.volume);
        if (table.open(storage, &order, &values))
            table.readRecordsWhereValuesEqual(request.externalFieldIds, values, request.pointers, request.data);
        table.close();
    }
    sortSongs(request, m_spec);
    return 0;
}

} // namespace Trelin::Services::AudioManager::amdb
