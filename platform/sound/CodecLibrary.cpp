/*
 * Hands out numbered handles for codec names and keeps a map of those not yet freed, under one
 * mutex.
 */
#include "platform/sound/CodecLibrary.h"

#include <map>
#include <mutex>

namespace platform::sound {
namespace {

std::mutex g_mutex;
std::map<std::uintptr_t, std::u16string> g_loaded;
std::uintptr_t g_next = 1;

} // namespace

HMODULE LoadCodecLibrary(const char16_t *name)
{
    if (!name || !*name)
        return nullptr;
    std::lock_guard lock(g_mutex);
    // Counting from 1 keeps a handle from being null, and loading the same name twice gives two
    // handles, each freed on its own.
    const std::uintptr_t id = g_next++;
    g_loaded.emplace(id, name);
    return reinterpret_cast<HMODULE>(id);
}

bool FreeCodecLibrary(HMODULE module)
{
    std::lock_guard lock(g_mutex);
    return g_loaded.erase(reinterpret_cast<std::uintptr_t>(module)) == 1;
}

int LoadedCodecCount(const std::u16string &name)
{
    std::lock_guard lock(g_mutex);
    int count = 0;
    for (const auto &[id, loaded] : g_loaded)
        count += loaded == name ? 1 : 0;
    return count;
}

} // namespace platform::sound
