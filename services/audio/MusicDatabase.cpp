/*
 * Runs the music pages' queries against the store and keeps their results as the current song
 * list, group names and browsing tree. Select and SelectPlayingList fill m_list together with
 * m_playOrder, where entry i is the play position of song i; SetPlayingList writes both back to
 * the now-playing table. m_songOfPosition is the inverse of m_playOrder, rebuilt on demand, so
 * whatever changes the order must clear m_songOfPositionValid. The album art runs are counted in
 * play positions and must be built by GetCurAlbumArtList before GetAlbumArtIndex or
 * CheckGroupMusics can use them.
 */
#include "services/audio/MusicDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/fs/CePath.h"
#include "platform/text/Format.h"
#include "services/audio/PlaylistId.h"
#include "services/audio/store/Database.h"

namespace Trelin::database {

using namespace Trelin::Services::AudioManager::amdb;
using Trelin::Services::AudioManager::PlaylistIdOfUid;

namespace {

// Everything of a song but its type.
constexpr std::uint32_t kSongFields = 0x77E;
// A record has one slot per set bit, lowest bit first, so a change to a mask shifts the slot
// numbers its reader uses. Here six bits give slots 0 to 5.
constexpr std::uint32_t kNowPlayingReadFields = 0xFC;
constexpr std::uint32_t kPlaylistFields = 0x1E;

// A slot without text becomes an empty string, so callers need no null check.
Bstrlib::BString Text(const RecordSlot &slot)
{
    return Bstrlib::BString(slot.text ? slot.text : u"");
}

// MusicInfo takes its texts in another order than the record: art first, path last. The status
// from slot 6 is the closing number; the track in slot 7 is not passed on.
std::shared_ptr<MusicInfo> SongOfRecord(Record record)
{
    // kSongFields in field order: path, album, title, artist, genre, composer, status, track, art.
    return std::make_shared<MusicInfo>(Text(record[8]), Text(record[3]), Text(record[2]), Text(record[1]),
                                       Text(record[4]), Text(record[5]), Text(record[0]), record[6].integer);
}

void ThrowParameterError()
{
    throw std::runtime_error("parameter error.");
}

} // namespace

MusicDatabase::MusicDatabase() : m_store(Database::Instance()) {}

MusicDatabase::MusicDatabase(Database &store) : m_store(store) {}

// Mounts the store on first use. A failed mount and any query result other than OK both come back
// as false.
bool MusicDatabase::RunQuery(QueryRequest &request)
{
    if (!m_store.isMounted() && !m_store.init())
        return false;
    return m_store.query(request) == Database::OK;
}

// Sets the query's parameters from the conditions in the order the caller gave them. False means
// the number of conditions does not fit the view; missing conditions count as zero, so the pointer
// is only followed once the count has matched.
bool MusicDatabase::FillSongValues(std::int32_t viewId, const MusicWhereConditions *conditions, QueryRequest &request)
{
    const std::size_t count = conditions ? conditions->size() : 0;
    auto need = [&](std::size_t n) { return count == n; };
    switch (viewId) {
    case VID_SONG_OF_FILEPATH:
    case VID_SONGS_OF_ARTIST:
    case VID_SONGS_OF_ALBUM:
    case VID_SONGS_OF_GENRE:
    case VID_SONGS_OF_COMPOSER:
        if (!need(1))
            return false;
        request.values[0].setString(std::u16string(conditions->text(0).view()));
        return true;
    case VID_SONGS_OF_TYPE:
        // This view's parameter is fixed, and conditions passed with it are ignored.
        request.values[0].setInteger(kSongTypeOfView14);
        return true;
    case VID_SONGS_OF_GENRE_ARTIST:
    case VID_SONGS_OF_GENRE_ALBUM:
    case VID_SONGS_OF_COMPOSER_ARTIST:
    case VID_SONGS_OF_COMPOSER_ALBUM:
    case VID_SONGS_OF_ARTIST_ALBUM:
        if (!need(2))
            return false;
        request.values[0].setString(std::u16string(conditions->text(0).view()));
        request.values[1].setString(std::u16string(conditions->text(1).view()));
        return true;
    case VID_SONGS_OF_GENRE_ARTIST_ALBUM:
        if (!need(3))
            return false;
        for (std::size_t k = 0; k < 3; ++k)
            request.values[k].setString(std::u16string(conditions->text(k).view()));
        return true;
    case VID_SONGS_INFO_OF_PLAYLIST:
        if (!need(1))
            return false;
        // The condition is a playlist UID as GetAllPlaylists hands it out, while the query wants
        // the number.
        request.values[0].setInteger(PlaylistIdOfUid(conditions->text(0).view()));
        return true;
    default:
        // Views not listed run without parameters, whatever conditions came with them.
        return true;
    }
}

// Makes the query's songs the current list, played in list order. Conditions that do not fit the
// view throw, unlike in GetList, where they give an empty result.
bool MusicDatabase::Select(std::int32_t viewId, const MusicWhereConditions *conditions)
{
    QueryRequest request;
    request.viewId = viewId;
    request.externalFieldIds = kSongFields;
    if (!FillSongValues(viewId, conditions, request))
        ThrowParameterError();
    if (!RunQuery(request))
        return false;
    // Cleared only after the query has succeeded, so a failed Select leaves the previous list and
    // order in place.
    m_list.clear();
    m_playOrder.clear();
    m_list.reserve(static_cast<std::size_t>(request.recordCount));
    for (std::int32_t i = 0; i < request.recordCount; ++i) {
        m_list.push_back(SongOfRecord(request.records[i]));
        m_playOrder.push_back(i);
    }
    m_songOfPositionValid = false;
    return true;
}

// Reads songs without touching the current list or play order. A failed query looks the same to
// the caller as one that found nothing.
MusicDatabase::Result<MusicInfo> MusicDatabase::GetList(std::int32_t viewId, const MusicWhereConditions *conditions)
{
    Result<MusicInfo> result(new MusicQueryResult<MusicInfo>());
    QueryRequest request;
    request.viewId = viewId;
    request.externalFieldIds = kSongFields;
    if (!FillSongValues(viewId, conditions, request) || !RunQuery(request))
        return result;
    for (std::int32_t i = 0; i < request.recordCount; ++i)
        result->Append(SongOfRecord(request.records[i]));
    return result;
}

// Fills m_groups with the first requested field of each record, so the mask should name the field
// wanted as its lowest bit. A failed query keeps the earlier groups.
bool MusicDatabase::SelectGroup(std::int32_t viewId, std::uint32_t fields, const MusicWhereConditions *conditions)
{
    QueryRequest request;
    request.viewId = viewId;
    request.externalFieldIds = fields;
    const std::size_t count = conditions ? conditions->size() : 0;
    // The range test needs the ids from VID_ALBUMS_OF_ARTIST to VID_ALBUMS_OF_GENRE to stay
    // consecutive, each taking exactly one text.
    if ((viewId >= VID_ALBUMS_OF_ARTIST && viewId <= VID_ALBUMS_OF_GENRE)) {
        if (count != 1)
            ThrowParameterError();
        request.values[0].setString(std::u16string(conditions->text(0).view()));
    } else if (viewId == VID_ALBUMS_OF_GENRE_ARTIST) {
        // Genre and artist: both conditions are read, not compared with empty texts.
        if (count != 2)
            ThrowParameterError();
        request.values[0].setString(std::u16string(conditions->text(0).view()));
        request.values[1].setString(std::u16string(conditions->text(1).view()));
    }
    if (!RunQuery(request))
        return false;
    m_groups.clear();
    m_groups.reserve(static_cast<std::size_t>(request.recordCount));
    for (std::int32_t i = 0; i < request.recordCount; ++i)
        m_groups.push_back(Text(request.records[i][0]));
    return true;
}

// Without a node it rebuilds the top level of the tree; with one it toggles that node, dropping
// its children on closing and querying them afresh on opening. The first condition is the id of
// the top-level view, and for a node of level 1 the second is the text to query by.
bool MusicDatabase::SelectTreeGroup(std::int32_t viewId, std::uint32_t fields, const MusicWhereConditions *conditions,
                                    MusicTreeInfo *node)
{
    if (!conditions || conditions->size() < 1)
        return false;
    const std::int32_t topView = conditions->integer(0);
    // A failed query adds nothing and is not reported, so a node may open with only its fixed
    // entries while the method still returns true.
    auto query = [&](std::int32_t view, std::uint32_t mask, const Bstrlib::BString *value, auto &&add) {
        QueryRequest request;
        request.viewId = view;
        request.externalFieldIds = mask;
        if (value)
            request.values[0].setString(std::u16string(value->view()));
        if (!RunQuery(request))
            return;
        for (std::int32_t i = 0; i < request.recordCount; ++i)
            add(Text(request.records[i][0]));
    };
    if (!node) {
        m_tree.clear();
        query(viewId, fields, nullptr, [&](Bstrlib::BString title) {
            m_tree.push_back(std::make_shared<MusicTreeInfo>(MusicTreeInfo::FOLD_COLLAPSED, 0, MusicTreeInfo::TYPE_NONE,
                                                             std::move(title), nullptr));
        });
        return true;
    }
    if (node->Level != 0 && node->Level != 1)
        return false;
    if (node->Fold == MusicTreeInfo::FOLD_EXPANDED) {
        node->Fold = MusicTreeInfo::FOLD_COLLAPSED;
        node->children.clear();
        return true;
    }
    // Leaves such as "AllSongs" have FOLD_NONE: asking to toggle one succeeds and changes nothing.
    if (node->Fold != MusicTreeInfo::FOLD_COLLAPSED)
        return true;
    node->Fold = MusicTreeInfo::FOLD_EXPANDED;
    node->children.clear();
    if (node->Level == 0) {
        // "AllSongs" comes first under each top node. Under an artist the albums follow; under a
        // genre or composer come a collapsed "Albums" node and then the artists.
        node->children.push_back(std::make_shared<MusicTreeInfo>(MusicTreeInfo::FOLD_NONE, 1,
                                                                 MusicTreeInfo::TYPE_ALLSONGS, u"AllSongs", node));
        std::int32_t childView = VID_ALBUMS_OF_ARTIST;
        std::uint32_t childField = FID_SONG_ALBUM;
        std::int32_t childType = MusicTreeInfo::TYPE_ALBUM;
        if (topView != VID_ARTISTS) {
            node->children.push_back(std::make_shared<MusicTreeInfo>(MusicTreeInfo::FOLD_COLLAPSED, 1,
                                                                     MusicTreeInfo::TYPE_ALBUM, u"Albums", node));
            childField = FID_SONG_ARTIST;
            childType = MusicTreeInfo::TYPE_ARTIST;
            childView = topView == VID_GENRES ? VID_ARTISTS_OF_GENRE
                                              : (topView == VID_COMPOSERS ? VID_ARTISTS_OF_COMPOSER : VID_ALBUMS_OF_ARTIST);
        }
        // The node's own title is the query value, for example the genre name when its artists are
        // fetched.
        query(childView, childField, &node->Title, [&](Bstrlib::BString title) {
            node->children.push_back(std::make_shared<MusicTreeInfo>(MusicTreeInfo::FOLD_NONE, 1, childType,
                                                                     std::move(title), node));
        });
        return true;
    }
    // Level 1 is reached here only by a collapsed node, which is what "Albums" is made as. Its
    // view and field come from the caller, as does the value to query by.
    if (conditions->size() != 2)
        return true;
    const Bstrlib::BString value = conditions->text(1);
    query(viewId, fields, &value, [&](Bstrlib::BString title) {
        // The entries take their parent's type, so those under "Albums" are TYPE_ALBUM; at level 2
        // they cannot be opened further.
        node->children.push_back(
            std::make_shared<MusicTreeInfo>(MusicTreeInfo::FOLD_NONE, 2, node->Type, std::move(title), node));
    });
    return true;
}

// Flattens the tree into the rows on view, each parent directly before its children. With A open
// over "AllSongs" and X, and B closed, the result is A, "AllSongs", X, B.
MusicDatabase::Result<MusicTreeInfo> MusicDatabase::GetCurTreeGroupList() const
{
    Result<MusicTreeInfo> result(new MusicQueryResult<MusicTreeInfo>());
    for (const auto &top : m_tree) {
        result->Append(top);
        if (top->Fold != MusicTreeInfo::FOLD_EXPANDED)
            continue;
        for (const auto &child : top->children) {
            result->Append(child);
            if (child->Fold != MusicTreeInfo::FOLD_EXPANDED)
                continue;
            for (const auto &grandchild : child->children)
                result->Append(grandchild);
        }
    }
    return result;
}

// Loads the now-playing table as the current list, with the play order stored beside each song. A
// failed query leaves the current list as it was.
bool MusicDatabase::SelectPlayingList()
{
    QueryRequest request;
    request.viewId = TID_NOWPLAYING;
    request.externalFieldIds = kNowPlayingReadFields;
    if (!RunQuery(request))
        return false;
    m_list.clear();
    m_playOrder.clear();
    m_nowPlayingCount = request.recordCount;
    const std::int32_t n = request.recordCount;
    for (std::int32_t i = 0; i < n; ++i) {
        // 0xFC in field order: path, shuffle index, album (0x10), title (0x20), artist, art.
        const Record r = request.records[i];
        m_list.push_back(std::make_shared<MusicInfo>(Text(r[5]), Text(r[4]), Text(r[3]), Text(r[2]), u"", u"",
                                                     Text(r[0]), 0));
        m_playOrder.push_back(r[1].integer);
    }
    // A table that is not a permutation (another writer, a damaged volume) plays
    // in list order rather than leaving songs unreachable.
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    bool permutation = true;
    for (std::int32_t entry : m_playOrder) {
        if (entry < 0 || entry >= n || seen[static_cast<std::size_t>(entry)]) {
            permutation = false;
            break;
        }
        seen[static_cast<std::size_t>(entry)] = true;
    }
    if (!permutation)
        ResetPlayOrder();
    m_songOfPositionValid = false;
    return true;
}

// Replaces the now-playing table with the current list and its play order. An empty list is
// refused, so this cannot be used to clear the table.
bool MusicDatabase::SetPlayingList()
{
    if (m_list.empty())
        return false;
    // Seven slots per song, matching the seven bits of the 0xFE mask below: the list position,
    // then the six fields that SelectPlayingList reads back.
    std::vector<RecordSlot> packed(m_list.size() * 7);
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        const MusicInfo &song = *m_list[i];
        RecordSlot *slot = &packed[i * 7];
        slot[0].integer = static_cast<std::int32_t>(i);
        slot[1].text = song.FilePath;
        // A song with no entry in the play order gets its list position instead.
        slot[2].integer = i < m_playOrder.size() ? m_playOrder[i] : static_cast<std::int32_t>(i);
        slot[3].text = song.Album;
        slot[4].text = song.Title;
        slot[5].text = song.Artist;
        slot[6].text = song.ArtPath;
    }
    if (!m_store.isMounted() && !m_store.init())
        return false;
    // One transaction for the whole list: the engine sees the old list or the new.
    m_store.volume().get()->BeginWrites();
    bool ok = m_store.clearTable(TID_NOWPLAYING) == Database::OK;
    if (ok) {
        InsertRequest insert;
        insert.tableId = TID_NOWPLAYING;
        insert.externalFieldIds = 0xFE;
        insert.recordCount = static_cast<std::int32_t>(m_list.size());
        insert.records = packed.data();
        ok = m_store.insert(insert) == Database::OK;
    }
    // Reached after a failed clear or insert as well, so that BeginWrites is paired with its end.
    m_store.volume().get()->EndWrites();
    return ok;
}

// Mixes the play order, puts the song at the given list position first and saves the result. Lists
// of up to two songs are left as they are and not written. The m_list order stays the same; only
// the play positions move.
bool MusicDatabase::ShuffleNowPlayingList(std::int32_t position)
{
    const auto n = static_cast<std::int32_t>(m_playOrder.size());
    if (n <= 2)
        return true;
    // Only swaps of two different songs count: five songs get two swaps. Swapping keeps each
    // position present exactly once.
    for (std::int32_t swaps = 0; swaps < n / 2;) {
        const std::int32_t a = std::rand() % n;
        const std::int32_t b = std::rand() % n;
        if (a == b)
            continue;
        std::swap(m_playOrder[static_cast<std::size_t>(a)], m_playOrder[static_cast<std::size_t>(b)]);
        ++swaps;
    }
    if (position >= 0 && position < n) {
        // The song that holds play position 0 trades with the chosen one. With order 2, 0, 1 and
        // position 2, the 0 at index 1 moves to index 2, giving 2, 1, 0, so song 2 plays first.
        const auto first = std::find(m_playOrder.begin(), m_playOrder.end(), 0);
        std::iter_swap(first, m_playOrder.begin() + position);
    }
    m_songOfPositionValid = false;
    return SetPlayingList();
}

// Changes memory only; the table keeps its order until SetPlayingList runs.
void MusicDatabase::ResetPlayOrder()
{
    for (std::size_t i = 0; i < m_playOrder.size(); ++i)
        m_playOrder[i] = static_cast<std::int32_t>(i);
    m_songOfPositionValid = false;
}

// Inverts the play order: 2, 0, 1 means song 0 plays third, so the inverse is 1, 2, 0. Were a
// position held twice, the first song would keep it; a position nobody holds stays -1.
void MusicDatabase::RebuildPlayPositions() const
{
    m_songOfPosition.assign(m_playOrder.size(), -1);
    for (std::size_t i = 0; i < m_playOrder.size(); ++i) {
        const std::int32_t p = m_playOrder[i];
        if (p >= 0 && static_cast<std::size_t>(p) < m_songOfPosition.size() &&
            m_songOfPosition[static_cast<std::size_t>(p)] < 0)
            m_songOfPosition[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(i);
    }
    m_songOfPositionValid = true;
}

// Turns a play position into a list index. Without shuffle the two are the same and the number is
// returned unchecked, leaving the range test to SongAt.
std::int32_t MusicDatabase::SongAtPlayPosition(std::int32_t playPosition) const
{
    if (!m_shuffle)
        return playPosition;
    if (!m_songOfPositionValid)
        RebuildPlayPositions();
    if (playPosition < 0 || static_cast<std::size_t>(playPosition) >= m_songOfPosition.size())
        return -1;
    return m_songOfPosition[static_cast<std::size_t>(playPosition)];
}

// The opposite direction to SongAtPlayPosition: from a list index to its play position, or -1
// outside the list. It reads the order whether or not shuffle is on.
std::int32_t MusicDatabase::GetIndexForShuffle(std::int32_t position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_playOrder.size())
        return -1;
    return m_playOrder[static_cast<std::size_t>(position)];
}

std::shared_ptr<MusicInfo> MusicDatabase::SongAt(std::int32_t position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_list.size())
        return nullptr;
    return m_list[static_cast<std::size_t>(position)];
}

// Walks the songs in play order and returns the first song of each stretch with the same art,
// recording the stretch in m_runs under the same index. Art a, a, b, a gives three songs and the
// runs 0-1, 2-2, 3-3: only neighbours are compared, so a returning cover starts a new run.
MusicDatabase::Result<MusicInfo> MusicDatabase::GetCurAlbumArtList()
{
    Result<MusicInfo> result(new MusicQueryResult<MusicInfo>());
    const auto n = static_cast<std::int32_t>(m_list.size());
    if (n == 0)
        return result;
    auto songOf = [&](std::int32_t playPosition) { return SongAt(SongAtPlayPosition(playPosition)); };
    std::shared_ptr<MusicInfo> first = songOf(0);
    if (!first)
        return result;
    result->Append(first);
    Bstrlib::BString art = first->ArtPath;
    m_runs.clear();
    std::int32_t start = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        std::shared_ptr<MusicInfo> song = songOf(i);
        if (!song || song->ArtPath.view() == art.view())
            continue;
        result->Append(song);
        art = song->ArtPath;
        m_runs.push_back({start, i - 1});
        start = i;
    }
    // The last run has no change of art after it to close it, so it is added here.
    m_runs.push_back({start, n - 1});
    return result;
}

// Finds the run, and so the entry of GetCurAlbumArtList, that holds the song at a list index. With
// shuffle on the index is first turned into a play position, because runs are counted in those;
// the runs must have been built under the same order and shuffle setting.
std::int32_t MusicDatabase::GetAlbumArtIndex(std::int32_t position) const
{
    if (m_shuffle)
        position = GetIndexForShuffle(position);
    for (std::size_t k = 0; k < m_runs.size(); ++k) {
        if (m_runs[k].start <= position && position <= m_runs[k].end)
            return static_cast<std::int32_t>(k);
    }
    return -1;
}

// True as soon as one song of the run has its file on disk; an unknown run gives false.
bool MusicDatabase::CheckGroupMusics(std::int32_t run) const
{
    if (run < 0 || static_cast<std::size_t>(run) >= m_runs.size())
        return false;
    const Run &r = m_runs[static_cast<std::size_t>(run)];
    for (std::int32_t p = r.start; p <= r.end; ++p) {
        std::shared_ptr<MusicInfo> song = SongAt(SongAtPlayPosition(p));
        std::error_code ec;
        // With the error code passed in, a path that cannot be examined counts as absent instead
        // of throwing.
        if (song && std::filesystem::exists(platform::fs::HostPath(song->FilePath.view()), ec))
            return true;
    }
    return false;
}

MusicDatabase::Result<MusicInfo> MusicDatabase::GetCurMusicList() const
{
    return Result<MusicInfo>(new MusicQueryResult<MusicInfo>(m_list));
}

MusicDatabase::Result<MusicInfo> MusicDatabase::GetCurGroupList() const
{
    // A record of its own per group, as scripts may change them, but the fields other
    // than the title share one empty text (copied on write): a text of its own per
    // field made every row of a long list cost several heap blocks.
    const Bstrlib::BString empty(u"");
    std::vector<std::shared_ptr<MusicInfo>> records;
    records.reserve(m_groups.size());
    for (const Bstrlib::BString &name : m_groups)
        records.push_back(std::make_shared<MusicInfo>(empty, empty, name, empty, empty, empty, empty, 0));
    return Result<MusicInfo>(new MusicQueryResult<MusicInfo>(std::move(records)));
}

MusicDatabase::Result<PlaylistInfo> MusicDatabase::GetAllPlaylists()
{
    Result<PlaylistInfo> result(new MusicQueryResult<PlaylistInfo>());
    QueryRequest request;
    request.viewId = TID_PLAYLIST;
    request.externalFieldIds = kPlaylistFields;
    if (!RunQuery(request))
        return result;
    for (std::int32_t i = 0; i < request.recordCount; ++i) {
        const Record r = request.records[i];
        auto playlist = std::make_shared<PlaylistInfo>();
        playlist->Name = Text(r[0]);
        playlist->IsWmp = r[1].integer == 1;
        // Playlist 7 becomes "ID7", the text form a caller passes back as the condition for
        // VID_SONGS_INFO_OF_PLAYLIST.
        playlist->UID = Bstrlib::BString(platform::text::FormatString(u"ID%d", static_cast<int>(r[2].integer)));
        playlist->PLPath = Text(r[3]);
        result->Append(std::move(playlist));
    }
    return result;
}

} // namespace Trelin::database
