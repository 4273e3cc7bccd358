#pragma once
// The music library as the music pages browse it: runs the store's views and keeps
// the current music list with its play order, the group names, a small group tree
// and the album-art runs between calls; writes the current list to "nowplaying"
// for the engine. UI thread only.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/BString.h"
#include "services/audio/MusicInfo.h"
#include "services/audio/MusicQueryResult.h"
#include "services/audio/MusicTreeInfo.h"
#include "services/audio/MusicWhereConditions.h"
#include "services/audio/PlaylistInfo.h"

namespace Trelin::Services::AudioManager::amdb {
class Database;
struct QueryRequest;
} // namespace Trelin::Services::AudioManager::amdb

namespace Trelin::database {

class MusicDatabase {
public:
    template <class T>
    using Result = boost::intrusive_ptr<MusicQueryResult<T>>;

    // On the process's store; tests hand in their own.
    MusicDatabase();
    explicit MusicDatabase(Trelin::Services::AudioManager::amdb::Database &store);

    bool Select(std::int32_t viewId, const MusicWhereConditions *conditions);
    Result<MusicInfo> GetList(std::int32_t viewId, const MusicWhereConditions *conditions);
    bool SelectGroup(std::int32_t viewId, std::uint32_t fields, const MusicWhereConditions *conditions);
    bool SelectTreeGroup(std::int32_t viewId, std::uint32_t fields, const MusicWhereConditions *conditions,
                         MusicTreeInfo *node);
    bool SelectPlayingList();
    bool SetPlayingList();
    bool ShuffleNowPlayingList(std::int32_t position);
    std::int32_t GetIndexForShuffle(std::int32_t position) const;
    std::int32_t GetAlbumArtIndex(std::int32_t position) const;
    bool CheckGroupMusics(std::int32_t run) const;
    std::int32_t GetListCount() const { return static_cast<std::int32_t>(m_list.size()); }
    std::int32_t GetNowPlayingCount() const { return m_nowPlayingCount; }
    Result<MusicInfo> GetCurMusicList() const;
    Result<MusicInfo> GetCurGroupList() const;
    Result<MusicTreeInfo> GetCurTreeGroupList() const;
    Result<MusicInfo> GetCurAlbumArtList();
    Result<PlaylistInfo> GetAllPlaylists();

    // The player's hold on shuffling.
    bool GetShuffle() const { return m_shuffle; }
    void SetShuffleFlag(bool on) { m_shuffle = on; }
    // Entry i of the play order is the play position of list song i.
    const std::vector<std::int32_t> &PlayOrder() const { return m_playOrder; }
    void ResetPlayOrder();
    // The song at list position i, or null outside the list.
    std::shared_ptr<MusicInfo> SongAt(std::int32_t position) const;

private:
    struct Run {
        std::int32_t start;
        std::int32_t end;
    };
    bool RunQuery(Trelin::Services::AudioManager::amdb::QueryRequest &request);
    static bool FillSongValues(std::int32_t viewId, const MusicWhereConditions *conditions,
                               Trelin::Services::AudioManager::amdb::QueryRequest &request);
    // The list position of the song that plays at a play position.
    std::int32_t SongAtPlayPosition(std::int32_t playPosition) const;
    void RebuildPlayPositions() const;

    Trelin::Services::AudioManager::amdb::Database &m_store;
    std::vector<std::shared_ptr<MusicInfo>> m_list;
    std::vector<Bstrlib::BString> m_groups;
    std::vector<Run> m_runs;
    std::list<std::shared_ptr<MusicTreeInfo>> m_tree;
    std::vector<std::int32_t> m_playOrder;
    // The inverse of the play order, built when first needed after a change.
    mutable std::vector<std::int32_t> m_songOfPosition;
    mutable bool m_songOfPositionValid = false;
    bool m_shuffle = false;
    std::int32_t m_nowPlayingCount = 0;
};

} // namespace Trelin::database
