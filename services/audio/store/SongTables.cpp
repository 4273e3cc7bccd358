/*
 * Keeps a list of storage names in step with a registry value. registerRegistryNotify() sets a
 * watch whose callback hands the changed data to CallBack_ModifyStorageNames(), which cuts it into
 * names and replaces the list. Until that has succeeded once, names() returns just "device". The
 * mutex guards the list alone, not the watch handle.
 */
#include "services/audio/store/SongTables.h"

#include "platform/registry/RegistryApi.h"
#include "services/audio/EngineChannel.h"
#include "services/audio/store/AmdbLog.h"

namespace Trelin::Services::AudioManager::amdb {

namespace reg = platform::registry;

SongTables::SongTables() : m_names{u"device"} {}

SongTables::~SongTables()
{
    // The callback holds this, so the watch must not outlive the object.
    unregisterRegistryNotify();
}

bool SongTables::registerRegistryNotify()
{
    const reg::Status status = reg::NotifyCallback(
        reg::HKEY_LOCAL_MACHINE, kEngineKey, u"available_storage_card",
        [this](reg::Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
            CallBack_ModifyStorageNames(data, size);
        },
        0, m_watch);
    if (status != reg::ERROR_SUCCESS) {
        AmdbLog(u"SongTables::registerRegistryNotify(): RegistryNotifyCallback Failed:%u", static_cast<unsigned>(status));
        m_watch = 0;
        return false;
    }
    return true;
}

void SongTables::unregisterRegistryNotify()
{
    if (m_watch) {
        reg::CloseNotification(m_watch);
        m_watch = 0;
    }
}

std::vector<std::u16string> SongTables::ParseCardNames(std::u16string_view text)
{
    std::vector<std::u16string> cards;
    std::size_t start = 0;
    // The one added stands for "device", which leaves five of the six slots for cards. A name
    // counts only when a semicolon closes it: "a;b;c" gives a and b. A name over 30 units is
    // passed over without using a slot, and an empty one between two semicolons is kept.
    while (cards.size() + 1 < kSlots) {
        const auto end = text.find(u';', start);
        if (end == std::u16string_view::npos)
            break;
        const std::u16string_view name = text.substr(start, end - start);
        if (name.size() <= kMaxNameLength)
            cards.emplace_back(name);
        start = end + 1;
    }
    return cards;
}

void SongTables::CallBack_ModifyStorageNames(const std::uint8_t *data, std::uint32_t size)
{
    AmdbLog(u"SongTables::CallBack_ModifyStorageNames()");
    std::u16string text;
    if (!data || size < 2) {
        reg::Key key;
        if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, kEngineKey, reg::KEY_READ, key) != reg::ERROR_SUCCESS) {
            AmdbLog(u"SongTables::CallBack_ModifyStorageNames(): Failed to open registry key !");
            return;
        }
        std::uint8_t buffer[512];
        std::uint32_t type = 0, read = sizeof(buffer);
        const bool ok = reg::QueryValue(key, u"available_storage_card", &type, buffer, &read) == reg::ERROR_SUCCESS &&
                        type == reg::REG_SZ && read >= 2;
        reg::CloseKey(key);
        if (!ok) {
            AmdbLog(u"SongTables::CallBack_ModifyStorageNames(): Failed to query registry value !");
            return;
        }
        text.assign(reinterpret_cast<const char16_t *>(buffer), read / 2 - 1);
    } else {
        // size is in bytes and includes the terminator: "a;" arrives as 6 bytes and gives 2 units.
        text.assign(reinterpret_cast<const char16_t *>(data), size / 2 - 1);
    }
    const auto nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    // With no text the earlier list stays in force, as it does after a failed read.
    if (text.empty()) {
        AmdbLog(u"SongTables::CallBack_ModifyStorageNames(): Failed to get registry value !");
        return;
    }
    // The new list is built outside the lock and moved in whole, so a reader sees either the old
    // names or the new ones, and the lock is held briefly.
    std::vector<std::u16string> names{u"device"};
    for (std::u16string &card : ParseCardNames(text)) {
        AmdbLog(u"%u %s %u", static_cast<unsigned>(names.size()), card.c_str(), static_cast<unsigned>(card.size()));
        names.push_back(std::move(card));
    }
    std::lock_guard lock(m_mutex);
    m_names = std::move(names);
}

std::vector<std::u16string> SongTables::names() const
{
    std::lock_guard lock(m_mutex);
    return m_names;
}

} // namespace Trelin::Services::AudioManager::amdb
