/*
 * Writes drafts to the settings key on a worker's thread, so that callers of Keep do no registry
 * writing. Keep puts a value in the map waiting inside m_writer; the writer calls Write, which
 * copies that map, writes the copy and then removes what the store took. Read looks in the waiting
 * map before the registry, so an entry may leave the map only once it is written.
 */
#include "services/messaging/DraftKeeper.h"

#include <optional>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryApi.h"
#include "services/common/ServiceRegistry.h"

namespace Trelin::database {

namespace {

constexpr std::u16string_view kSettingsKey = u"Software\\Qxv\\Trelin";
// As long as a free store takes to write a draft many times over; a held one
// is not waited for.
constexpr std::chrono::milliseconds kLastWriteAtEnd{1000};

} // namespace

DraftKeeper &DraftKeeper::Instance()
{
    return Services::ServiceRegistry::Current().Get<DraftKeeper>([] { return std::make_unique<DraftKeeper>(); });
}

DraftKeeper::DraftKeeper()
    : m_writer("DraftKeeper", [this](std::stop_token stop, int refused) { return Write(stop, refused); })
{}

DraftKeeper::~DraftKeeper()
{
    // This body runs before the members are destroyed, so Write can still use m_writer during the
    // wait.
    m_writer.WaitUntilDone(kLastWriteAtEnd);
}

void DraftKeeper::Keep(const std::u16string &name, const std::u16string &value)
{
    if (name.empty())
        return;
    // Two values handed in for one name before a write leave one entry, the later. An empty value
    // stays as an entry too: it tells Write to delete the name.
    m_writer.Hand([&](Drafts &waiting) { waiting[name] = value; });
}

std::u16string DraftKeeper::Read(const std::u16string &name)
{
    // An empty waiting value counts as found, so a draft just cleared reads as empty and not as
    // the old text still in the store.
    const std::optional<std::u16string> waiting = m_writer.Locked([&](const Drafts &drafts) {
        const auto found = drafts.find(name);
        return found == drafts.end() ? std::nullopt : std::optional(found->second);
    });
    if (waiting)
        return *waiting;
    // A read never waits for a writer, this one's or another program's.
    char16_t buffer[4096];
    if (platform::registry::GetString(platform::registry::HKEY_CURRENT_USER, kSettingsKey, name, buffer,
                                      std::size(buffer)) != platform::registry::ERROR_SUCCESS)
        return {};
    return buffer;
}

bool DraftKeeper::Write(std::stop_token stop, int refused)
{
    // Works on a copy, so the lock is not held during the slow registry calls.
    Drafts batch = m_writer.Locked([](const Drafts &waiting) { return waiting; });
    if (batch.empty())
        return true;
    namespace reg = platform::registry;
    // A connection of its own: the process's one stays free for the UI thread's reads.
    reg::Registry registry(platform::fs::DeviceRoot());
    reg::Key key{};
    const bool opened =
        registry.IsOpen() && registry.CreateKey(reg::HKEY_CURRENT_USER, kSettingsKey, key) == reg::ERROR_SUCCESS;
    bool written = opened;
    std::vector<std::u16string> done;
    // The first refusal or a stop request ends the pass. If the second of three is refused, done
    // holds one name and the other two go on waiting.
    for (auto item = batch.begin(); written && item != batch.end() && !stop.stop_requested(); ++item) {
        const reg::Status status = item->second.empty() ? registry.DeleteValue(key, item->first)
                                                        : registry.SetString(key, {}, item->first, item->second);
        // Deleting a value that is not there counts as written; otherwise a draft cleared before
        // its first write would be tried again without end.
        written = status == reg::ERROR_SUCCESS || (item->second.empty() && status == reg::ERROR_FILE_NOT_FOUND);
        if (written)
            done.push_back(item->first);
    }
    if (opened)
        registry.CloseKey(key);
    // What was written goes, unless a newer value came meanwhile.
    m_writer.Locked([&](Drafts &waiting) {
        for (const std::u16string &name : done) {
            const auto found = waiting.find(name);
            // Names in done come from batch, so this lookup adds no entry.
            if (found != waiting.end() && found->second == batch[name])
                waiting.erase(found);
        }
    });
    if (!written || stop.stop_requested()) {
        m_writer.Refused("the settings store did not take the drafts yet; trying again", refused);
        return false;
    }
    m_writer.Took(std::to_string(done.size()) + " drafts written", refused);
    return true;
}

} // namespace Trelin::database
