#pragma once
// One opened registry: the file "registry.db" in a device root, its key
// handles and its change watches. The process-wide registry (Process, used
// by the functions of RegistryApi.h) follows platform::fs::DeviceRoot.
//
// Every operation is safe from any thread. Values cross as the platform's
// bytes: strings are UTF-16 units with their terminator, DWORDs 4 bytes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry/Database.h"
#include "platform/registry/RegistryTypes.h"

namespace platform::registry {

class Watcher;

class Registry {
public:
    // Opens (or creates, seeding from "registry.txt" in the same folder)
    // "registry.db" in deviceRoot. IsOpen tells whether that worked.
    explicit Registry(const std::string &deviceRoot);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // The registry of the current device root; reopened when the root changes.
    // A registry that failed to open is not kept: the next call opens it again.
    static std::shared_ptr<Registry> Process();
    // ReleaseMemory of the process-wide registry, when one is open.
    static void ReleaseProcessMemory();

    bool IsOpen() const { return m_db != nullptr; }
    // The file's change generation: every write, by any process, changes it, so
    // whoever sees the same even generation twice knows nothing was written in
    // between. Odd when that cannot be known (no shared lock, or no file).
    std::uint64_t Generation() const;
    // Hands back the pages the connection cached and the values and keys kept
    // from earlier reads; read again from the file when next wanted. The
    // watches' connection hands back its pages on its own thread whenever it
    // goes to sleep.
    void ReleaseMemory();

    // Opens an existing key below parent (a root or an open key).
    Status OpenKey(Key parent, std::u16string_view subKey, std::uint32_t access, Key &result);
    // Opens the key, creating the missing keys of its path.
    Status CreateKey(Key parent, std::u16string_view subKey, Key &result, bool *created = nullptr);
    Status CloseKey(Key key);
    // Every write is already durable when it returns; this checks the handle.
    Status FlushKey(Key key);

    // With data null: the type and size only. With a buffer that is too small:
    // ERROR_MORE_DATA and the size needed, nothing written to data.
    Status QueryValue(Key key, std::u16string_view name, std::uint32_t *type, std::uint8_t *data,
                      std::uint32_t *size);
    Status SetValue(Key key, std::u16string_view name, std::uint32_t type, const std::uint8_t *data,
                    std::uint32_t size);
    Status DeleteValue(Key key, std::u16string_view name);
    // Names in folded order; ERROR_NO_MORE_ITEMS past the last.
    Status EnumKey(Key key, std::uint32_t index, std::u16string &name);
    Status EnumValue(Key key, std::uint32_t index, std::u16string &name, std::uint32_t *type);

    // The typed helpers: subKey may be empty (the key itself). Reads open,
    // writes create the subkey.
    Status GetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t &value);
    // Copies the text and its terminator; a text that does not fit in
    // capacity units is ERROR_MORE_DATA and nothing is written.
    Status GetString(Key key, std::u16string_view subKey, std::u16string_view name, char16_t *buffer,
                     std::uint32_t capacity);
    Status SetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t value);
    Status SetString(Key key, std::u16string_view subKey, std::u16string_view name, std::u16string_view text);

    // Watches a value (the key and the value need not exist yet): callback
    // runs on the notification thread once per change, also for changes made
    // by other processes.
    Status NotifyCallback(Key root, std::u16string_view subKey, std::u16string_view name, ChangeCallback callback,
                          std::uintptr_t userData, Notification &result);
    // No callback of the watch runs after this returns (when called from the
    // watch's own callback: none after that callback).
    Status CloseNotification(Notification watch);
    // The window-message form (a watch that posts a message to a window) is
    // NotifyCallback with a callback that posts; it lives with the window
    // facility.

private:
    struct OpenedKey {
        std::int64_t id = 0;
        std::int64_t root = 0;
        std::string path; // "<root id>\<folded path>", as the change log records it
        std::vector<std::string> components;
    };

    bool Resolve(Key key, OpenedKey &out) const;
    // Resolve as a status (under m_mutex): ERROR_BADDB without a database,
    // ERROR_INVALID_HANDLE for a key that is not open.
    Status Opened(Key key, OpenedKey &out) const;
    // Runs action(opened key) under m_mutex once the key resolves, and answers
    // its status; else the status of the failed resolve.
    template <class Action>
    Status UnderKey(Key key, Action &&action);
    Key AddHandle(OpenedKey key);
    OpenedKey Child(const OpenedKey &parent, std::u16string_view subKey) const;
    Status Find(Key parent, std::u16string_view subKey, OpenedKey &out);
    // Reads through the cache (under m_mutex). Values and key lookups are kept
    // while the file's generation stays the same: any write, by any process,
    // changes it.
    bool CacheValid();
    bool ReadValue(std::int64_t key, const std::string &fold, StoredValue &out);
    bool FindPath(const OpenedKey &base, OpenedKey &key);

    // A named value under key\subKey, read under the lock; ERROR_FILE_NOT_FOUND when absent.
    Status ReadNamed(Key key, std::u16string_view subKey, std::u16string_view name, StoredValue &stored);
    Status Make(Key parent, std::u16string_view subKey, OpenedKey &out, bool *created);
    // Writes a named value under key\subKey (made when missing) under the lock,
    // then tells the watchers.
    Status WriteNamed(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t type,
                      const std::uint8_t *data, std::uint32_t size);
    void Kick();

    std::string m_databasePath;
    mutable std::mutex m_mutex;
    std::unique_ptr<Database> m_db;
    std::unordered_map<std::uint32_t, OpenedKey> m_keys;
    std::uint64_t m_cacheGeneration = 1;
    std::unordered_map<std::string, std::int64_t> m_cachedKeys; // key path -> id, 0 when missing
    std::unordered_map<std::string, StoredValue> m_cachedValues; // "<key id>\<fold>" -> value
    std::mutex m_watcherMutex;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace platform::registry
