#pragma once
// The phone's contact store: contacts in an SQLite file of the device root
// ("contacts.db", private to the user), seeded from "contacts.txt" there when
// it is first made. Every value is a bound parameter. Changes, whether made
// here or by another process, reach the listeners on the store's own
// notification thread, with the kind and the object id; that thread sleeps
// while nothing changes (ChangeWatch).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pim/ChangeWatch.h"
#include "platform/pim/PropertyValue.h"
#include "platform/pim/Restriction.h"

struct sqlite3;

namespace platform::pim {

enum class ChangeKind : int { Created = 1, Deleted = 2, Changed = 3 };

// Pictures larger than this are refused when stored.
constexpr std::size_t kMaxPictureBytes = 1u << 20;

class ContactQuery;

class ContactStore : public std::enable_shared_from_this<ContactStore> {
public:
    using Listener = std::function<void(ChangeKind, std::int32_t oid)>;

    // The store of the current device root, opened on first use; null with a
    // message when it cannot be opened.
    static std::shared_ptr<ContactStore> Open(std::string &error);

    ~ContactStore();
    ContactStore(const ContactStore &) = delete;
    ContactStore &operator=(const ContactStore &) = delete;

    // Called on the notification thread; after RemoveListener returns, never again.
    int AddListener(Listener listener);
    void RemoveListener(int id);

    bool Exists(std::int32_t oid);
    // Fields are indexes of ContactSchema; a missing contact gives E_INVALIDARG.
    std::int32_t GetProps(std::int32_t oid, const std::vector<int> &fields, std::vector<PropertyValue> &out);
    // oid 0 creates a contact and sets oid. An unknown or read-only field, or a
    // picture beyond the limit, gives E_FAIL and stores nothing.
    std::int32_t Save(std::int32_t &oid, const std::vector<std::pair<int, PropertyValue>> &values);
    std::int32_t Delete(std::int32_t oid);
    // The contact one of whose numbers is the given one by SameNumber (among
    // several, the one that agrees furthest, else the first); 0 for none.
    std::int32_t FindByNumber(std::u16string_view number);
    // The next contact made gets at least this object id, as on a device whose
    // store has handed out that many; false when the store refuses.
    bool SetNextOid(std::int32_t oid);

    // A live query; null with a message when the restriction or sort is refused.
    std::shared_ptr<ContactQuery> Query(std::u16string_view restriction, std::u16string_view sort, bool descending,
                                        std::string &error);

    // Raised for every change the store learns of.
    std::uint64_t Generation() const;

    // Hands back the pages the open store's connection cached (read again from
    // the file when next wanted); from any thread.
    static void ReleaseIdleMemory();

private:
    friend class ContactQuery;
    explicit ContactStore(std::string path);
    bool Initialise(std::string &error);
    void Seed(const std::string &seedPath);
    // On the notification thread: the changes logged since the last look.
    void ReadChanges(sqlite3 *db);
    void Deliver(ChangeKind kind, std::int32_t oid);
    void Touch();
    bool LoadOids(const SqlCondition &where, const std::string &orderBy, std::vector<std::int32_t> &oids);

    std::string m_path;
    sqlite3 *m_db = nullptr;
    mutable std::mutex m_dbMutex;
    std::atomic<std::uint64_t> m_generation{1};

    std::mutex m_listenerMutex;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;

    std::int64_t m_lastSeen = 0; // the notification thread's, once it runs
    std::unique_ptr<ChangeWatch> m_watch;
};

// The contacts matching a restriction, in sort order, as the store holds them now.
class ContactQuery {
public:
    ContactQuery(std::shared_ptr<ContactStore> store, SqlCondition where, std::string orderBy);
    int Count();
    // 0 outside the range.
    std::int32_t ItemAt(int index);

private:
    void Refresh();

    std::shared_ptr<ContactStore> m_store;
    SqlCondition m_where;
    std::string m_orderBy;
    std::uint64_t m_seen = 0;
    std::vector<std::int32_t> m_oids;
};

} // namespace platform::pim
