#pragma once
// The music library store: the engine's volume, its storages and the 28 views.
// Results are codes: 0 success, 1 a write failed, 2 no such view or table, 3 a
// requested field is not in the view's table, 5 the view refuses the fields,
// 8 the volume is not mounted. Nothing throws.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "services/audio/store/MusicTables.h"
#include "services/audio/store/QueryRequest.h"
#include "services/audio/store/SongTables.h"
#include "services/audio/store/View.h"
#include "services/audio/store/Volume.h"

namespace Trelin::Services::AudioManager::amdb {

class Database {
public:
    enum Result : int { OK = 0, WRITE_FAILED = 1, NOT_FOUND = 2, BAD_FIELDS = 3, REFUSED_FIELDS = 5, NOT_READY = 8 };
    static constexpr int kViewCount = 28;

    // The store of the service registry in force, built on first use and unmounted
    // when that registry ends.
    static Database &Instance();

    Database();
    virtual ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    virtual int checkReady() const { return m_volume.isMounted() ? OK : NOT_READY; }
    virtual int clearTable(std::int32_t tableId);
    virtual int query(QueryRequest &request);
    virtual int insert(InsertRequest &request);

    // Mounts the volume (again); false when it is missing or not a volume.
    bool init();
    void unmount() { m_volume.unmount(); }
    bool isMounted() const { return m_volume.isMounted(); }

    View *findView(std::int32_t viewId) const;
    const TableSpec *findTableSpec(std::int32_t tableId) const;

    const SongTables &storages() const { return m_storages; }
    SongTables &storages() { return m_storages; }
    Volume &volume() { return m_volume; }
    const MusicTables &tables() const { return m_tables; }

private:
    void buildViews();

    Volume m_volume;
    SongTables m_storages;
    MusicTables m_tables;
    ViewContext m_context;
    std::array<std::unique_ptr<View>, kViewCount> m_views;
};

} // namespace Trelin::Services::AudioManager::amdb
