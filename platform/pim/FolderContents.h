#pragma once
// A session's contents table of one folder: the folder's messages listed when it
// is made (or sorted again), their values read ahead a page of rows at a time by
// one statement. Internal to the store.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/pim/MessageStore.h"

struct sqlite3;

namespace platform::pim::messagedb {

class FolderContents final : public ContentsTable {
public:
    // `mutex` guards the session's connection `db`; both outlive the table. Listed
    // in table order, or in the order SortTable(sortTag, descending) gives.
    FolderContents(sqlite3 *db, std::recursive_mutex &mutex, std::int64_t folder, std::uint32_t sortTag = 0,
                   bool descending = false);

    std::int32_t SortTable(std::uint32_t tag, bool descending) override;
    std::int32_t SetColumns(const std::vector<std::uint32_t> &tags) override;
    std::int32_t GetRowCount(std::uint32_t &count) override;
    std::int32_t QueryRows(std::uint32_t count, std::vector<PropRow> &rows) override;

private:
    void Load(const char *column, bool descending);
    void DropPage();
    // The values of the next rows of the snapshot, read by one statement: a row per
    // query took a lock of the file per row, seconds for a large folder.
    void ReadPage();

    static constexpr std::size_t kPageRows = 256;

    sqlite3 *m_db;
    std::recursive_mutex &m_mutex;
    std::int64_t m_folder;
    std::vector<std::int64_t> m_rows;
    std::size_t m_next = 0;
    std::vector<std::uint32_t> m_columns{PR_ENTRYID};
    // Rows from m_next on, read ahead; taken from m_pageNext.
    std::vector<PropRow> m_page;
    std::size_t m_pageNext = 0;
};

} // namespace platform::pim::messagedb
