/*
 * Maps paths under the system folder to flat names built from a hash and a tag, so that a file
 * stored under such a name is opened in place of the original. Enable publishes the tag once and,
 * for the process-wide instance, hooks the platform's file opens; MakeHashedPath then builds names
 * through Canonicalize, and Resolve falls back to the plain path when no hashed file exists.
 */
#include "tavra/src/HashedPath.h"

#include "platform/fs/FileKind.h"
#include "platform/fs/OpenPath.h"
#include "platform/text/CaseMapping.h"
#include "tavra/include/NameHash.h"

#include <thread>

namespace tavra {

namespace {

// Constant initialisation makes this usable from other static initialisers, whatever their order.
constinit HashedPath g_process;

constexpr char16_t kSystemFolder[] = u"\\windows\\";
constexpr size_t kSystemFolderLength = 9;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Letter case is ignored but separators are not: "\Windows\a" matches and "/windows/a" does not. A
// short path stops at its NUL.
bool InSystemFolder(const char16_t *path)
{
    for (size_t i = 0; i < kSystemFolderLength; ++i) {
        if (!path[i] || platform::text::ToLower(path[i]) != kSystemFolder[i])
            return false;
    }
    return true;
}

// Appends the lower-case hexadecimal digits of value, zero padded to eight.
void WriteHex(char16_t *out, uint32_t value)
{
    for (int i = 7; i >= 0; --i, value >>= 4)
        out[i] = u"0123456789abcdef"[value & 0xf];
}

// Every file open of the process, the platform's and the shell's included, asks
// this once the lookup is on.
bool RedirectToHashed(std::u16string_view path, std::u16string &redirected)
{
    char16_t nul[HashedPath::kMaxPath];
    if (path.size() >= HashedPath::kMaxPath)
        return false;
    // A string_view need not end in a NUL, which MakeHashedPath relies on.
    std::char_traits<char16_t>::copy(nul, path.data(), path.size());
    nul[path.size()] = u'\0';
    char16_t hashed[HashedPath::kMaxPath];
    if (g_process.MakeHashedPath(hashed, HashedPath::kMaxPath, nul) != HashedPath::kOk)
        return false;
    redirected = hashed;
    return true;
}

} // namespace

HashedPath &HashedPath::Process() noexcept { return g_process; }

bool HashedPath::Enable(const char16_t *tag)
{
    if (!tag)
        return false;
    size_t length = 0;
    // Accepts at most kMaxTag units, leaving room in m_tag for the NUL, and stops reading an
    // overlong tag early.
    while (tag[length]) {
        if (++length > kMaxTag)
            return false;
    }
    // Serialises callers of Enable only; readers never take this lock and rely on m_enabled.
    while (m_writing.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    bool result;
    if (IsEnabled()) {
        result = std::u16string_view(m_tag) == std::u16string_view(tag, length);
    } else {
        std::char_traits<char16_t>::copy(m_tag, tag, length);
        m_tag[length] = u'\0';
        // The release store follows the copy, so a thread that sees true through IsEnabled also
        // sees the complete tag.
        m_enabled.store(true, std::memory_order_release);
        // Hooked after the flag is set, because the redirect builds its names from GetTag, which
        // is empty until then.
        if (this == &g_process)
            platform::fs::SetOpenRedirect(&RedirectToHashed);
        result = true;
    }
    m_writing.clear(std::memory_order_release);
    return result;
}

int32_t HashedPath::Canonicalize(char16_t *out, size_t size, const char16_t *path)
{
    if (!out || size == 0 || !path || !*path)
        return kInvalidArgument;
    size_t length = 0;
    const bool rooted = IsSeparator(path[0]);
    if (rooted)
        out[length++] = u'\\';
    // ".." cannot cut below this point, which keeps the leading separator of a rooted path. For
    // example "\windows\.\a\..\b.dll" becomes "\windows\b.dll".
    const size_t floor = length;
    for (const char16_t *p = path; *p;) {
        while (IsSeparator(*p))
            ++p;
        const char16_t *start = p;
        while (*p && !IsSeparator(*p))
            ++p;
        const size_t count = size_t(p - start);
        if (count == 0 || (count == 1 && start[0] == u'.'))
            continue;
        if (count == 2 && start[0] == u'.' && start[1] == u'.') {
            while (length > floor && out[length - 1] != u'\\')
                --length;
            if (length > floor)
                --length;
            continue;
        }
        const size_t separator = length > floor ? 1 : 0;
        // Using >= keeps one unit free for the NUL.
        if (length + separator + count >= size) {
            out[0] = u'\0';
            return kInsufficientBuffer;
        }
        if (separator)
            out[length++] = u'\\';
        std::char_traits<char16_t>::copy(out + length, start, count);
        length += count;
    }
    out[length] = u'\0';
    return kOk;
}

int32_t HashedPath::MakeHashedPath(char16_t *out, size_t size, const char16_t *path) const
{
    if (!out || size == 0 || !path)
        return kInvalidArgument;
    // The result is written before the folder test, so out may hold a canonical path even when
    // kUnexpected is returned.
    const int32_t canonical = Canonicalize(out, size, path);
    // Only the system folder is ever flattened.
    if (!InSystemFolder(path))
        return kUnexpected;
    if (canonical != kOk)
        return canonical;

    size_t length = std::char_traits<char16_t>::length(out);
    // Lower-casing first gives spellings that differ only in case the same hash. The hash must be
    // taken before out is reused for the final name.
    platform::text::ToLower(out, length);
    const uint32_t hash = NameHash(out);

    const char16_t *tag = GetTag();
    const size_t tagLength = std::char_traits<char16_t>::length(tag);
    // Folder, eight hex digits, underscore and tag: a three-unit tag gives 9 + 8 + 1 + 3 = 21
    // units, so size must be at least 22.
    length = kSystemFolderLength + 8 + 1 + tagLength;
    if (length >= size) {
        out[0] = u'\0';
        return kInsufficientBuffer;
    }
    std::char_traits<char16_t>::copy(out, kSystemFolder, kSystemFolderLength);
    WriteHex(out + kSystemFolderLength, hash);
    out[kSystemFolderLength + 8] = u'_';
    std::char_traits<char16_t>::copy(out + kSystemFolderLength + 9, tag, tagLength);
    out[length] = u'\0';
    return kOk;
}

std::string HashedPath::Resolve(const char16_t *path, std::string (*toHost)(const char16_t *)) const
{
    if (IsEnabled() && path) {
        char16_t hashed[kMaxPath];
        if (MakeHashedPath(hashed, kMaxPath, path) == kOk) {
            std::string host = toHost(hashed);
            // Failure to build a hashed name, or no regular file under it, falls through to the
            // path's own host file.
            if (platform::fs::IsRegularFile(host))
                return host;
        }
    }
    return toHost(path);
}

} // namespace tavra
