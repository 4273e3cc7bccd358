#pragma once
// The hashed-name lookup beneath the engine's file opens. The process-wide
// instance is what tavraInitializeHashPaths enables; other instances serve tests.
// Trivially destructible, so opens made while the library unloads still find it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavra {

class HashedPath {
public:
    // Units of a path buffer, the terminating NUL included.
    static constexpr size_t kMaxPath = 260;
    static constexpr size_t kMaxTag = 250;

    static constexpr int32_t kOk = 0;
    static constexpr int32_t kUnexpected = int32_t(0x8000FFFF);
    static constexpr int32_t kInvalidArgument = int32_t(0x80070057);
    static constexpr int32_t kInsufficientBuffer = int32_t(0x8007007A);

    constexpr HashedPath() = default;
    HashedPath(const HashedPath &) = delete;
    HashedPath &operator=(const HashedPath &) = delete;

    // Stores the tag and turns the lookup on. The tag is fixed by the first call
    // that succeeds: threads may be reading it, so a later call never rewrites it
    // and succeeds only when it names the same tag.
    bool Enable(const char16_t *tag);
    bool IsEnabled() const noexcept { return m_enabled.load(std::memory_order_acquire); }
    // Empty while off.
    const char16_t *GetTag() const noexcept { return IsEnabled() ? m_tag : u""; }

    // "\windows\%08x_%s" of the NameHash of the lower-cased canonical path and the
    // tag, into out (size units). Fails (kUnexpected) for a path that does not begin
    // with "\windows\", and when canonicalising or formatting fails.
    int32_t MakeHashedPath(char16_t *out, size_t size, const char16_t *path) const;

    // The host file to open for an engine path: the hashed file's while on and it
    // opens as a regular file, else the path's own. toHost maps an engine path.
    std::string Resolve(const char16_t *path, std::string (*toHost)(const char16_t *)) const;

    // Separators become "\", repeated ones and "." components go, ".." drops the
    // previous component but never climbs above the start; a trailing separator goes.
    static int32_t Canonicalize(char16_t *out, size_t size, const char16_t *path);

    static HashedPath &Process() noexcept;

private:
    char16_t m_tag[kMaxTag + 1] = {};
    std::atomic<bool> m_enabled{false};
    std::atomic_flag m_writing = ATOMIC_FLAG_INIT;
};

} // namespace tavra
