#pragma once
// The modules loaded in this process with their build ids (read from the ELF notes
// of each loaded object), kept in fixed storage so that a crash handler can read
// them without allocating or taking locks. Build ids stand in for the platform's
// module debug ids. Take a snapshot before it is needed: the walk of the loaded
// objects itself is not safe inside a signal handler.
#include <cstddef>
#include <cstdint>

namespace platform::debug {

struct ModuleInfo {
    char path[256];          // the object's file; the program's own for the main executable
    std::uintptr_t base;     // lowest mapped address of its loadable segments
    std::uintptr_t size;     // bytes from base to the end of its last loadable segment
    std::uint8_t buildId[64];
    std::uint8_t buildIdSize; // 0 when the object has no build id
};

inline constexpr std::size_t kMaxModules = 256;

class ModuleList {
public:
    // Walks the loaded objects again; not async-signal-safe.
    static void Snapshot();
    // The last snapshot; safe anywhere. Index 0 is the main executable.
    static std::size_t Count() noexcept;
    static const ModuleInfo &At(std::size_t index) noexcept;
};

} // namespace platform::debug
