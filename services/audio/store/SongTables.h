#pragma once
// The storages that have song tables: "device" always, then up to five storage
// cards named by the engine's "available_storage_card" value ("name;name;").
// The registry's notification thread rewrites the names while the UI thread
// queries, so readers take a copy under the lock.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryTypes.h"

namespace Trelin::Services::AudioManager::amdb {

class SongTables {
public:
    static constexpr std::size_t kSlots = 6;
    static constexpr std::size_t kMaxNameLength = 30;

    SongTables();
    ~SongTables();
    SongTables(const SongTables &) = delete;
    SongTables &operator=(const SongTables &) = delete;

    // Watches the engine's value; false (logged) when the watch cannot be made.
    bool registerRegistryNotify();
    void unregisterRegistryNotify();

    // Given the value's data (UTF-16 with its terminator), or null to read it.
    void CallBack_ModifyStorageNames(const std::uint8_t *data, std::uint32_t size);
    // Parses a value's text into the names after "device".
    static std::vector<std::u16string> ParseCardNames(std::u16string_view text);

    std::vector<std::u16string> names() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::u16string> m_names;
    platform::registry::Notification m_watch = 0;
};

} // namespace Trelin::Services::AudioManager::amdb
