#include "services/messaging/DraftKeeper.h"

#include <vector>

#include "platform/debug/DebugOutput.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "services/common/ServiceRegistry.h"

namespace Trelin::database {

namespace {

constexpr std::u16string_view kSettingsKey = u"Software\\Qxv\\Trelin";
// As long as a free store takes to write a draft many times over; a held one
// is not waited for.
constexpr std::chrono::milliseconds kLastWriteAtEnd{1000};

void Trace(const std::string &text)
{
    platform::debug::Write(platform::text::FromUtf8("DraftKeeper: " + text + "\n"));
}

} // namespace

DraftKeeper &DraftKeeper::Instance()
{
    return Services::ServiceRegistry::Current().Get<DraftKeeper>([] { return std::make_unique<DraftKeeper>(); });
}

DraftKeeper::DraftKeeper() : m_worker([this](std::stop_token stop, int refused) { return Write(stop, refused); }) {}

DraftKeeper::~DraftKeeper()
{
    m_worker.WaitUntilIdle(kLastWriteAtEnd);
}

void DraftKeeper::Keep(const std::u16string &name, const std::u16string &value)
{
    if (name.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_waiting[name] = value;
    }
    m_worker.Wake();
}

std::u16string DraftKeeper::Read(const std::u16string &name)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_waiting.find(name); found != m_waiting.end())
            return found->second;
    }
    // A read never waits for a writer, this one's or another program's.
    char16_t buffer[4096];
    if (platform::registry::GetString(platform::registry::HKEY_CURRENT_USER, kSettingsKey, name, buffer,
                                      std::size(buffer)) != platform::registry::ERROR_SUCCESS)
        return {};
    return buffer;
}

bool DraftKeeper::WaitUntilDone(std::chrono::milliseconds timeout)
{
    return m_worker.WaitUntilIdle(timeout);
}

std::size_t DraftKeeper::Writes()
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::uint32_t DraftKeeper::LastWriter()
{
    std::lock_guard lock(m_mutex);
    return m_lastWriter;
}

bool DraftKeeper::Write(std::stop_token stop, int refused)
{
    std::map<std::u16string, std::u16string> batch;
    {
        std::lock_guard lock(m_mutex);
        batch = m_waiting;
    }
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
    for (auto item = batch.begin(); written && item != batch.end() && !stop.stop_requested(); ++item) {
        const reg::Status status = item->second.empty() ? registry.DeleteValue(key, item->first)
                                                        : registry.SetString(key, {}, item->first, item->second);
        written = status == reg::ERROR_SUCCESS || (item->second.empty() && status == reg::ERROR_FILE_NOT_FOUND);
        if (written)
            done.push_back(item->first);
    }
    if (opened)
        registry.CloseKey(key);
    std::lock_guard lock(m_mutex);
    // What was written goes, unless a newer value came meanwhile.
    for (const std::u16string &name : done) {
        const auto waiting = m_waiting.find(name);
        if (waiting != m_waiting.end() && waiting->second == batch[name])
            m_waiting.erase(waiting);
    }
    if (!written || stop.stop_requested()) {
        if (refused == 0)
            Trace("the settings store did not take the drafts yet; trying again");
        return false;
    }
    m_lastWriter = platform::window::GetCurrentThreadId();
    ++m_writes;
    Trace(std::to_string(done.size()) + " drafts written (thread " + std::to_string(m_lastWriter) + ", try " +
          std::to_string(refused + 1) + ")");
    return true;
}

} // namespace Trelin::database
