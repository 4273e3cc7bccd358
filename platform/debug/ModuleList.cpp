/*
 * Lists the loaded objects with their paths, address ranges and build ids. Snapshot walks them
 * with dl_iterate_phdr, whose callback Visit fills one entry per object and has ReadBuildId search
 * its notes. The walk writes to the buffer that g_current does not point at, and storing the new
 * index last is what makes the list visible to Count and At.
 */
#include "platform/debug/ModuleList.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform::debug {
namespace {

// Two buffers: a snapshot fills the spare one, then publishes it, so a crash
// during a snapshot still reads a whole list.
ModuleInfo g_modules[2][kMaxModules];
std::size_t g_counts[2] = {0, 0};
std::atomic<int> g_current{0};

struct Walk {
    ModuleInfo *out;
    std::size_t count;
};

void ReadBuildId(const dl_phdr_info *info, ModuleInfo &module)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const char *note = reinterpret_cast<const char *>(info->dlpi_addr + header.p_vaddr);
        const char *end = note + header.p_memsz;
        // A note is a header, a name and a descriptor, the last two padded to 4 bytes: a
        // descriptor of 18 bytes takes 20, one of 20 stays 20.
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto *nhdr = reinterpret_cast<const ElfW(Nhdr) *>(note);
            const char *name = note + sizeof(ElfW(Nhdr));
            const char *desc = name + ((nhdr->n_namesz + 3) & ~3u);
            const char *next = desc + ((nhdr->n_descsz + 3) & ~3u);
            // A note that would run past its segment ends the search there, before its name or
            // descriptor is read.
            if (next > end)
                break;
            if (nhdr->n_type == NT_GNU_BUILD_ID && nhdr->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                module.buildIdSize = static_cast<std::uint8_t>(std::min<std::size_t>(nhdr->n_descsz, sizeof(module.buildId)));
                std::memcpy(module.buildId, desc, module.buildIdSize);
                return;
            }
            note = next;
        }
    }
}

int Visit(dl_phdr_info *info, size_t, void *data)
{
    Walk &walk = *static_cast<Walk *>(data);
    // A nonzero return stops the walk, so objects after the 256th are left out.
    if (walk.count >= kMaxModules)
        return 1;
    ModuleInfo &module = walk.out[walk.count];
    // The spare buffer still holds an older snapshot. The strncpy calls below also rely on this
    // clearing, since they leave the last byte of path untouched as its terminator.
    std::memset(&module, 0, sizeof(module));
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        // The range covers the gaps between segments: 0x500 bytes at 0x1000 and 0x200 at 0x3000
        // give base 0x1000 and size 0x2200.
        low = std::min<std::uintptr_t>(low, info->dlpi_addr + header.p_vaddr);
        high = std::max<std::uintptr_t>(high, info->dlpi_addr + header.p_vaddr + header.p_memsz);
    }
    // Returning before the count is raised lets the next object reuse this entry.
    if (low == UINTPTR_MAX)
        return 0; // nothing mapped (the vDSO's ghosts)
    module.base = low;
    module.size = high - low;
    const char *name = info->dlpi_name;
    if (walk.count == 0 || !name || !*name) {
        // The main executable has no name in the list.
        const ssize_t n = readlink("/proc/self/exe", module.path, sizeof(module.path) - 1);
        // readlink adds no terminator of its own.
        module.path[n > 0 ? n : 0] = 0;
        if (n <= 0 && name)
            std::strncpy(module.path, name, sizeof(module.path) - 1);
    } else {
        std::strncpy(module.path, name, sizeof(module.path) - 1);
    }
    ReadBuildId(info, module);
    ++walk.count;
    return 0;
}

} // namespace

void ModuleList::Snapshot()
{
    const int spare = 1 - g_current.load();
    Walk walk{g_modules[spare], 0};
    dl_iterate_phdr(&Visit, &walk);
    // The count must be set before the index is stored, or a reader could pair the new list with
    // an old count.
    g_counts[spare] = walk.count;
    g_current.store(spare);
}

std::size_t ModuleList::Count() noexcept
{
    return g_counts[g_current.load()];
}

const ModuleInfo &ModuleList::At(std::size_t index) noexcept
{
    return g_modules[g_current.load()][index];
}

} // namespace platform::debug
