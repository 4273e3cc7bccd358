#pragma once
// The registry's SQLite file: keys, values and a log of value changes that the
// notification threads of every process read. WAL mode, every commit durable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform::sql {
class PreparedStatement;
}

namespace platform::registry {

struct SeedEntry;
class WriteLock;

struct StoredValue {
    bool present = false;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const StoredValue &other) const = default;
};

struct ValueChange {
    std::int64_t seq = 0;
    std::string path;  // "<root id>\<folded key path>"
    std::string fold;  // folded value name
    StoredValue value; // absent once deleted
};

class Database {
public:
    // Row ids of the two roots.
    static constexpr std::int64_t kCurrentUser = 1;
    static constexpr std::int64_t kLocalMachine = 2;

    // Opens (creating mode 0600) the file; a new file gets the schema and the
    // seed entries in one transaction, so racing processes seed it once. An open
    // that finds the file busy (another process creating it) is tried again.
    static std::unique_ptr<Database> Open(const std::string &path, const std::vector<SeedEntry> *seed);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Folded components below start; false when a component is missing.
    bool FindPath(std::int64_t start, const std::vector<std::string> &folded, std::int64_t &id);
    // Creates the missing components (names as given, matched folded).
    bool CreatePath(std::int64_t start, const std::vector<std::u16string_view> &names, std::int64_t &id,
                    bool *created);

    bool ReadValue(std::int64_t key, std::string_view fold, StoredValue &out);
    // Writes the value and, when it changed, logs the change under path.
    bool WriteValue(std::int64_t key, std::string_view path, std::string_view name, std::string_view fold,
                    std::uint32_t type, const std::uint8_t *data, std::uint32_t size);
    // existed tells whether there was a value to delete.
    bool DeleteValue(std::int64_t key, std::string_view path, std::string_view fold, bool &existed);

    bool KeyName(std::int64_t parent, std::uint32_t index, std::string &name);
    bool ValueName(std::int64_t key, std::uint32_t index, std::string &name, std::uint32_t &type);

    // The last change number ever logged (0 for none).
    std::int64_t LatestChange();
    // Changes after seq in order; gap is set when some were pruned unread.
    bool ChangesAfter(std::int64_t seq, std::vector<ValueChange> &out, bool &gap);
    // Changes whenever another connection commits.
    std::int64_t DataVersion();

    bool BeginRead();
    void EndRead();

    // Hands back what the connection keeps between calls (the pages it cached);
    // read again from the file when next wanted.
    void ReleaseMemory();
    // The bytes of the pages it keeps now.
    std::size_t CachedBytes() const;

    // The file's change generation (WriteLock): values read while it stays the
    // same and even may be kept. Always odd when there is no shared lock.
    std::uint64_t Generation() const;
    // The file that every committed write modifies afterwards (empty when
    // there is no shared lock): watching it shows when to look for changes.
    const std::string &ChangeFile() const { return m_changeFile; }

private:
    class WriteScope;

    explicit Database(sqlite3 *db);
    // busy: the failure may pass when tried again.
    static std::unique_ptr<Database> TryOpen(const std::string &path, const std::vector<SeedEntry> *seed, bool &busy);
    bool Execute(const char *sql);
    bool CreateSchema(const std::vector<SeedEntry> *seed);
    bool WriteSeed(const std::vector<SeedEntry> &seed);
    bool ChildKey(std::int64_t parent, std::string_view fold, std::int64_t &id);
    bool LogChange(std::string_view path, std::string_view fold, const StoredValue &value);

    sqlite3 *m_db;
    int m_lastError = 0;
    std::unique_ptr<WriteLock> m_lock;
    std::string m_changeFile;
    std::unique_ptr<sql::PreparedStatement> m_findKey;
    std::unique_ptr<sql::PreparedStatement> m_insertKey;
    std::unique_ptr<sql::PreparedStatement> m_readValue;
    std::unique_ptr<sql::PreparedStatement> m_writeValue;
    std::unique_ptr<sql::PreparedStatement> m_deleteValue;
    std::unique_ptr<sql::PreparedStatement> m_logChange;
    std::unique_ptr<sql::PreparedStatement> m_pruneChanges;
    std::unique_ptr<sql::PreparedStatement> m_latestChange;
    std::unique_ptr<sql::PreparedStatement> m_changesAfter;
    std::unique_ptr<sql::PreparedStatement> m_oldestChange;
    std::unique_ptr<sql::PreparedStatement> m_dataVersion;
};

} // namespace platform::registry
