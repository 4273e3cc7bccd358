/*
 * Implements registry handles, cached reads, writes and change notifications over one database
 * connection. A call turns its Key into an OpenedKey (row id, root and folded path), then reads
 * through two caches tied to the database's generation, or writes directly to the database.
 * m_mutex covers the handles, the caches and the calls on the connection, while m_watcherMutex
 * covers the creation and use of the watcher; the two are taken one after the other, not nested.
 * Successful value writes release m_mutex and then kick the watcher.
 */
#include "platform/registry/Registry.h"

#include <atomic>
#include <cstring>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/Database.h"
#include "platform/registry/NameFold.h"
#include "platform/registry/SeedFile.h"
#include "platform/registry/Watcher.h"
#include "platform/text/Utf.h"

namespace platform::registry {
namespace {

// Handles are unique across registries, so a stale one is never mistaken for
// a live key of another.
std::atomic<std::uint32_t> g_nextHandle{1};

std::uint32_t NextHandle()
{
    for (;;) {
        // The mask keeps the top bit clear. Relaxed order is enough because only the number itself
        // must be distinct; no other data is published through the counter.
        const std::uint32_t h = g_nextHandle.fetch_add(1, std::memory_order_relaxed) & 0x7FFFFFFFu;
        if (h != 0)
            return h;
    }
}

// The root's row id, or 0 for an ordinary handle. The root ids are 1 and 2, so callers can test
// the result as a condition.
std::int64_t RootId(Key key)
{
    switch (key) {
    case Key::CurrentUser: return Database::kCurrentUser;
    case Key::LocalMachine: return Database::kLocalMachine;
    default: return 0;
    }
}

// The process-wide registry (Process) and the device root generation it was opened for.
std::mutex g_processMutex;
std::shared_ptr<Registry> g_process;
unsigned g_processGeneration = 0;

} // namespace

Registry::Registry(const std::string &deviceRoot) : m_databasePath(deviceRoot + "/registry.db")
{
    std::vector<SeedEntry> seed;
    const bool haveSeed = ReadSeedFile(deviceRoot + "/registry.txt", seed);
    // Without a readable seed file the database is opened with no seed. A null m_db is kept as it
    // is, and later calls answer ERROR_BADDB.
    m_db = Database::Open(m_databasePath, haveSeed ? &seed : nullptr);
}

Registry::~Registry()
{
    // The watcher goes first, while m_db still exists, since its callbacks may use this registry.
    m_watcher.reset();
    m_db.reset();
}

std::shared_ptr<Registry> Registry::Process()
{
    // Read before the root's path: if the generation moves on in between, the number stored below
    // is already outdated and the next call opens the registry again.
    const unsigned current = fs::DeviceRootGeneration();
    // Declared before the lock, so it is destroyed after the unlock. If this was the last
    // reference, the old registry shuts down with g_processMutex free, and a callback still
    // running may call Process().
    std::shared_ptr<Registry> old;
    std::lock_guard lock(g_processMutex);
    if (!g_process || g_processGeneration != current) {
        old = std::move(g_process);
        auto opened = std::make_shared<Registry>(fs::DeviceRoot());
        // Answers this call (with ERROR_BADDB) without being kept.
        if (!opened->IsOpen())
            return opened;
        g_process = std::move(opened);
        g_processGeneration = current;
    }
    return g_process;
}

void Registry::ReleaseProcessMemory()
{
    std::shared_ptr<Registry> registry;
    {
        std::lock_guard lock(g_processMutex);
        // The copied pointer keeps the registry alive after the unlock, so its own lock is not
        // taken under g_processMutex.
        registry = g_process;
    }
    if (registry)
        registry->ReleaseMemory();
}

// Swapping with empty maps gives back the bucket arrays too, which clear() may keep.
// m_cacheGeneration can stay as it is, because an empty cache is right for any generation.
void Registry::ReleaseMemory()
{
    std::lock_guard lock(m_mutex);
    if (m_db)
        m_db->ReleaseMemory();
    // Read again from the file when next wanted, as the pages are.
    std::unordered_map<std::string, std::int64_t>().swap(m_cachedKeys);
    std::unordered_map<std::string, StoredValue>().swap(m_cachedValues);
}

// Fills out with a copy, so callers may extend it without touching the handle table. Roots have no
// table entry and are built here: LocalMachine gets id 2 and path "2". Callers hold m_mutex.
bool Registry::Resolve(Key key, OpenedKey &out) const
{
    if (const std::int64_t root = RootId(key)) {
        out.id = root;
        out.root = root;
        out.path = std::to_string(root);
        out.components.clear();
        return true;
    }
    const auto it = m_keys.find(std::uint32_t(key));
    if (it == m_keys.end())
        return false;
    out = it->second;
    return true;
}

Status Registry::Opened(Key key, OpenedKey &out) const
{
    if (!m_db)
        return ERROR_BADDB;
    if (!Resolve(key, out))
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

// Runs action on the resolved key with m_mutex held throughout; a closed database or unknown
// handle returns its error without running it. The actions use m_db and the private ReadValue,
// which rely on this lock instead of taking it.
template <class Action>
Status Registry::UnderKey(Key key, Action &&action)
{
    std::lock_guard lock(m_mutex);
    OpenedKey k;
    if (const Status s = Opened(key, k); s != ERROR_SUCCESS)
        return s;
    return action(k);
}

Key Registry::AddHandle(OpenedKey key)
{
    const std::uint32_t handle = NextHandle();
    m_keys.emplace(handle, std::move(key));
    return Key(handle);
}

// Works on strings alone and does not ask whether the key exists. Below "1\software", the subkey
// Foo\Bar gives "1\software\foo\bar", and an empty subkey gives the parent itself. The copied id
// is still the parent's until FindPath or CreatePath replaces it.
Registry::OpenedKey Registry::Child(const OpenedKey &parent, std::u16string_view subKey) const
{
    OpenedKey child = parent;
    for (std::u16string_view part : SplitKeyPath(subKey)) {
        child.components.push_back(FoldName(part));
        child.path += '\\';
        child.path += child.components.back();
    }
    return child;
}

namespace {

// Values kept at most; past this the cache starts again.
constexpr std::size_t kMaxCachedValues = 4096;

} // namespace

std::uint64_t Registry::Generation() const
{
    std::lock_guard lock(m_mutex);
    // With no database the answer is odd, which tells callers to keep nothing.
    return m_db ? m_db->Generation() : 1;
}

// Must run before each use of the caches, with m_mutex held and m_db set. It empties both when the
// generation has moved or the values have outgrown the limit: with 4096 values one more may still
// be added, and the next call sees 4097 and starts again. False means an odd generation, during
// which nothing may be taken from the caches or added to them.
bool Registry::CacheValid()
{
    const std::uint64_t generation = m_db->Generation();
    if (generation != m_cacheGeneration || m_cachedValues.size() > kMaxCachedValues) {
        m_cachedKeys.clear();
        m_cachedValues.clear();
        m_cacheGeneration = generation;
    }
    return (generation & 1) == 0;
}

// False means the database failed; a value that does not exist is a success with present unset,
// and that answer is cached as well. The generation was sampled before the read, so if a commit
// comes in between, the entry belongs to the older generation and the next CacheValid drops it.
bool Registry::ReadValue(std::int64_t key, const std::string &fold, StoredValue &out)
{
    if (!CacheValid())
        return m_db->ReadValue(key, fold, out);
    // The id is all digits, so the first backslash always ends it and two different pairs cannot
    // share a cache key.
    std::string cacheKey = std::to_string(key);
    cacheKey += '\\';
    cacheKey += fold;
    if (const auto found = m_cachedValues.find(cacheKey); found != m_cachedValues.end()) {
        out = found->second;
        return true;
    }
    if (!m_db->ReadValue(key, fold, out))
        return false;
    m_cachedValues.emplace(std::move(cacheKey), out);
    return true;
}

// Sets key.id, where key must have been built from base by Child. Only the components below base
// are looked up: with two in base and four in key, the last two are searched from base.id.
bool Registry::FindPath(const OpenedKey &base, OpenedKey &key)
{
    const bool cached = CacheValid();
    if (cached) {
        if (const auto found = m_cachedKeys.find(key.path); found != m_cachedKeys.end()) {
            key.id = found->second;
            return key.id != 0;
        }
    }
    const std::vector<std::string> below(key.components.begin() + std::ptrdiff_t(base.components.size()),
                                         key.components.end());
    const bool exists = m_db->FindPath(base.id, below, key.id);
    // Id 0 records that the key is missing, so repeated lookups of an absent key also stay off the
    // database.
    if (cached)
        m_cachedKeys.emplace(key.path, exists ? key.id : 0);
    return exists;
}

// Resolves the parent and looks up the subkey without adding a handle. Callers hold m_mutex.
Status Registry::Find(Key parent, std::u16string_view subKey, OpenedKey &out)
{
    OpenedKey base;
    if (const Status s = Opened(parent, base); s != ERROR_SUCCESS)
        return s;
    out = Child(base, subKey);
    if (!FindPath(base, out))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
}

Status Registry::Make(Key parent, std::u16string_view subKey, OpenedKey &out, bool *created)
{
    OpenedKey base;
    if (const Status s = Opened(parent, base); s != ERROR_SUCCESS)
        return s;
    out = Child(base, subKey);
    // Most writes go to keys that exist: no write transaction just to find them.
    if (FindPath(base, out)) {
        if (created)
            *created = false;
        return ERROR_SUCCESS;
    }
    // The names go in as the caller spelled them, while out keeps the folded path. FindPath may
    // just have cached this path as missing; the commit changes the generation, so that entry is
    // dropped before the next cached lookup.
    if (!m_db->CreatePath(base.id, SplitKeyPath(subKey), out.id, created))
        return ERROR_BADDB;
    return ERROR_SUCCESS;
}

// The third argument is ignored, and the handle records no access rights. result is cleared first,
// so a failed open does not leave an earlier handle in it.
Status Registry::OpenKey(Key parent, std::u16string_view subKey, std::uint32_t, Key &result)
{
    result = Key::Null;
    std::lock_guard lock(m_mutex);
    OpenedKey key;
    if (const Status s = Find(parent, subKey, key); s != ERROR_SUCCESS)
        return s;
    result = AddHandle(std::move(key));
    return ERROR_SUCCESS;
}

Status Registry::CreateKey(Key parent, std::u16string_view subKey, Key &result, bool *created)
{
    result = Key::Null;
    std::lock_guard lock(m_mutex);
    OpenedKey key;
    if (const Status s = Make(parent, subKey, key, created); s != ERROR_SUCCESS)
        return s;
    result = AddHandle(std::move(key));
    return ERROR_SUCCESS;
}

Status Registry::CloseKey(Key key)
{
    // Roots are not in the handle table, so closing one succeeds and changes nothing. Closing an
    // ordinary handle twice gives ERROR_INVALID_HANDLE the second time.
    if (RootId(key))
        return ERROR_SUCCESS;
    std::lock_guard lock(m_mutex);
    return m_keys.erase(std::uint32_t(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Checks only the handle, as each commit is already durable and nothing waits to be written.
Status Registry::FlushKey(Key key)
{
    std::lock_guard lock(m_mutex);
    OpenedKey k;
    return Resolve(key, k) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// With data null this reports just type and size, so a caller can ask for the size first. A buffer
// that is too small gets no bytes: for a 10-byte value and *size 4, *size becomes 10, type is
// still set, and the result is ERROR_MORE_DATA.
Status Registry::QueryValue(Key key, std::u16string_view name, std::uint32_t *type, std::uint8_t *data,
                            std::uint32_t *size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    StoredValue value;
    const Status read = UnderKey(key, [&](const OpenedKey &k) {
        return ReadValue(k.id, FoldName(name), value) ? ERROR_SUCCESS : ERROR_BADDB;
    });
    if (read != ERROR_SUCCESS)
        return read;
    if (!value.present)
        return ERROR_FILE_NOT_FOUND;
    const auto needed = std::uint32_t(value.data.size());
    if (type)
        *type = value.type;
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (needed)
            std::memcpy(data, value.data.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

Status Registry::SetValue(Key key, std::u16string_view name, std::uint32_t type, const std::uint8_t *data,
                          std::uint32_t size)
{
    // Null data is accepted with size 0, which writes an empty value.
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    const Status written = UnderKey(key, [&](const OpenedKey &k) {
        return m_db->WriteValue(k.id, k.path, text::ToUtf8(name), FoldName(name), type, data, size) ? ERROR_SUCCESS
                                                                                                    : ERROR_BADDB;
    });
    if (written != ERROR_SUCCESS)
        return written;
    Kick();
    return ERROR_SUCCESS;
}

Status Registry::DeleteValue(Key key, std::u16string_view name)
{
    bool existed = false;
    const Status deleted = UnderKey(key, [&](const OpenedKey &k) {
        return m_db->DeleteValue(k.id, k.path, FoldName(name), existed) ? ERROR_SUCCESS : ERROR_BADDB;
    });
    if (deleted != ERROR_SUCCESS)
        return deleted;
    // The database call succeeds even when there was nothing to delete. That case is reported as
    // not found, and the watcher is not woken because nothing changed.
    if (!existed)
        return ERROR_FILE_NOT_FOUND;
    Kick();
    return ERROR_SUCCESS;
}

// Callers count index up from 0 until ERROR_NO_MORE_ITEMS. A failed lookup gives the same status,
// so such a loop ends then too.
Status Registry::EnumKey(Key key, std::uint32_t index, std::u16string &name)
{
    return UnderKey(key, [&](const OpenedKey &k) {
        std::string utf8;
        if (!m_db->KeyName(k.id, index, utf8))
            return ERROR_NO_MORE_ITEMS;
        name = text::FromUtf8(utf8);
        return ERROR_SUCCESS;
    });
}

Status Registry::EnumValue(Key key, std::uint32_t index, std::u16string &name, std::uint32_t *type)
{
    return UnderKey(key, [&](const OpenedKey &k) {
        std::string utf8;
        std::uint32_t t = 0;
        if (!m_db->ValueName(k.id, index, utf8, t))
            return ERROR_NO_MORE_ITEMS;
        name = text::FromUtf8(utf8);
        if (type)
            *type = t;
        return ERROR_SUCCESS;
    });
}

// Finds the key and reads the value under one lock, without making a handle. stored is the
// caller's own copy, so it can be examined after the unlock.
Status Registry::ReadNamed(Key key, std::u16string_view subKey, std::u16string_view name, StoredValue &stored)
{
    {
        std::lock_guard lock(m_mutex);
        OpenedKey k;
        if (const Status s = Find(key, subKey, k); s != ERROR_SUCCESS)
            return s;
        if (!ReadValue(k.id, FoldName(name), stored))
            return ERROR_BADDB;
    }
    return stored.present ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

Status Registry::GetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t &value)
{
    StoredValue stored;
    if (const Status s = ReadNamed(key, subKey, name, stored); s != ERROR_SUCCESS)
        return s;
    // Both type and length must match, so exactly four bytes are copied; on any error value is
    // left untouched.
    if (stored.type != REG_DWORD || stored.data.size() != sizeof(std::uint32_t))
        return ERROR_UNSUPPORTED_TYPE;
    std::memcpy(&value, stored.data.data(), sizeof value);
    return ERROR_SUCCESS;
}

Status Registry::GetString(Key key, std::u16string_view subKey, std::u16string_view name, char16_t *buffer,
                           std::uint32_t capacity)
{
    if (!buffer || capacity == 0)
        return ERROR_INVALID_PARAMETER;
    StoredValue stored;
    if (const Status s = ReadNamed(key, subKey, name, stored); s != ERROR_SUCCESS)
        return s;
    if (stored.type != REG_SZ && stored.type != REG_EXPAND_SZ)
        return ERROR_UNSUPPORTED_TYPE;
    // Stored data need not end in a terminator (or even a whole unit).
    const size_t units = stored.data.size() / sizeof(char16_t);
    // Seven stored bytes give three units, and the odd byte is ignored.
    std::u16string_view text(reinterpret_cast<const char16_t *>(stored.data.data()), units);
    if (const size_t nul = text.find(u'\0'); nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    // Equality fails as well, because the terminator needs a unit: a capacity of 4 holds 3 units
    // of text. The buffer is not written in that case.
    if (text.size() >= capacity)
        return ERROR_MORE_DATA;
    // An empty value stores no bytes at all: there is nothing to copy from.
    if (!text.empty())
        std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
    buffer[text.size()] = u'\0';
    return ERROR_SUCCESS;
}

Status Registry::SetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t value)
{
    std::uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return WriteNamed(key, subKey, name, REG_DWORD, bytes, sizeof bytes);
}

Status Registry::SetString(Key key, std::u16string_view subKey, std::u16string_view name, std::u16string_view text)
{
    // A view need not end in a NUL, so the text is copied to add one. The terminator is stored and
    // counted: "ab" takes 6 bytes.
    std::u16string terminated(text);
    terminated.push_back(u'\0');
    return WriteNamed(key, subKey, name, REG_SZ, reinterpret_cast<const std::uint8_t *>(terminated.data()),
                      std::uint32_t(terminated.size() * sizeof(char16_t)));
}

Status Registry::WriteNamed(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t type,
                            const std::uint8_t *data, std::uint32_t size)
{
    {
        std::lock_guard lock(m_mutex);
        OpenedKey k;
        if (const Status s = Make(key, subKey, k, nullptr); s != ERROR_SUCCESS)
            return s;
        if (!m_db->WriteValue(k.id, k.path, text::ToUtf8(name), FoldName(name), type, data, size))
            return ERROR_BADDB;
    }
    // The lock's scope has ended, so the watcher is woken after the write and without m_mutex
    // held.
    Kick();
    return ERROR_SUCCESS;
}

// Watches a value whose key need not exist yet. It starts the watcher on first use, takes the
// value and the last change number from one read transaction, and hands both to the watcher as the
// starting point.
Status Registry::NotifyCallback(Key root, std::u16string_view subKey, std::u16string_view name,
                                ChangeCallback callback, std::uintptr_t userData, Notification &result)
{
    result = 0;
    if (!callback)
        return ERROR_INVALID_PARAMETER;
    Watcher *watcher = nullptr;
    {
        // The thread starts first, so that it has read no change after the
        // watch's starting point.
        std::lock_guard lock(m_watcherMutex);
        if (!m_watcher && m_db)
            m_watcher = std::make_unique<Watcher>(m_databasePath);
        if (!m_watcher || !m_watcher->IsRunning())
            return ERROR_BADDB;
        // The plain pointer stays good after the unlock, since the watcher, once made, is reset
        // only in the destructor.
        watcher = m_watcher.get();
    }
    WatchTarget target;
    std::int64_t startSeq = 0;
    StoredValue initial;
    {
        std::lock_guard lock(m_mutex);
        OpenedKey base;
        // No test of m_db is needed here: a watcher is created only when there is a database,
        // which then lasts until the destructor.
        if (!Resolve(root, base))
            return ERROR_INVALID_HANDLE;
        const OpenedKey key = Child(base, subKey);
        target.root = key.root;
        target.components = key.components;
        target.path = key.path;
        target.fold = FoldName(name);
        // One snapshot covers the change number and the value. If the last change is 42, initial
        // already reflects it and only changes from 43 on are news; without the transaction, a
        // commit between the two reads could be missed or counted twice.
        if (!m_db->BeginRead())
            return ERROR_BADDB;
        startSeq = m_db->LatestChange();
        std::int64_t id = 0;
        // Goes to the database directly, since a cached answer might not belong to this snapshot.
        // A missing key is fine and leaves initial absent; only a failed value read below an
        // existing key is an error.
        const bool ok = !m_db->FindPath(key.root, key.components, id) || m_db->ReadValue(id, target.fold, initial);
        m_db->EndRead();
        if (!ok)
            return ERROR_BADDB;
    }
    result = watcher->Add(std::move(target), startSeq, std::move(initial), std::move(callback), userData);
    return ERROR_SUCCESS;
}

Status Registry::CloseNotification(Notification watch)
{
    Watcher *watcher = nullptr;
    {
        std::lock_guard lock(m_watcherMutex);
        watcher = m_watcher.get();
    }
    // Not under our locks: Remove may wait for a callback that uses this registry.
    return watcher && watcher->Remove(watch) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Does nothing until the first notification has created a watcher. Callers release m_mutex first,
// which keeps the two locks from nesting.
void Registry::Kick()
{
    std::lock_guard lock(m_watcherMutex);
    if (m_watcher)
        m_watcher->Kick();
}

} // namespace platform::registry
