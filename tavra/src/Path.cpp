/*
 * Cuts paths into drive, directory, name and extension, joins a relative path to a base, and
 * creates folders. SplitPath does the scanning for RemoveFileSpec, and CreateDirectoryRecursive
 * uses that to find the folder it must make.
 */
#include "tavra/include/Path.h"

#include "platform/fs/FileKind.h"

namespace tavra {

namespace {

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

size_t Length(const char16_t *text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// True only for a folder newly made; existed tells one already there from a failure, where both
// are false. The explicit count lets a caller pass a prefix of a longer path.
bool MakeDirectory(const char16_t *path, size_t count, bool &existed)
{
    const auto result = platform::fs::CreateFolder(std::u16string_view(path, count));
    existed = result == platform::fs::FolderResult::Existed;
    return result == platform::fs::FolderResult::Created;
}

} // namespace

// "C:\a.b\c.txt" gives "C:", "\a.b\", "c" and "txt": the directory keeps its last separator, the
// extension loses its dot.
bool SplitPath(const char16_t *path, PathParts &parts)
{
    if (!path)
        return false;
    const size_t total = Length(path);
    size_t start = 0;
    if (total >= 2 && path[1] == u':')
        start = 2;
    size_t end = start;
    while (end < total && path[end] != u':')
        ++end;

    size_t lastSeparator = SIZE_MAX;
    size_t lastDot = SIZE_MAX;
    for (size_t i = start; i < end; ++i) {
        if (IsSeparator(path[i])) {
            lastSeparator = i;
            // A dot before a separator belongs to a folder name, so "a.b\c" has no extension.
            lastDot = SIZE_MAX;
        } else if (path[i] == u'.') {
            lastDot = i;
        }
    }
    const size_t nameStart = lastSeparator == SIZE_MAX ? start : lastSeparator + 1;
    const size_t nameEnd = lastDot == SIZE_MAX ? end : lastDot;

    parts.drive = Bstrlib::BString(path, int(start));
    parts.directory = Bstrlib::BString(path + start, int(nameStart - start));
    parts.fileName = Bstrlib::BString(path + nameStart, int(nameEnd - nameStart));
    parts.extension = lastDot == SIZE_MAX ? Bstrlib::BString() : Bstrlib::BString(path + lastDot + 1, int(total - lastDot - 1));
    return true;
}

bool CombinePath(Bstrlib::BString base, Bstrlib::BString relative, Bstrlib::BString &result)
{
    const int relativeLength = relative.length();
    const char16_t *rel = relative;
    // A relative path that starts at a root or names a drive replaces the base altogether.
    if (relativeLength > 0 && (IsSeparator(rel[0]) || (relativeLength > 1 && rel[1] == u':'))) {
        result = relative;
        return true;
    }

    const int baseLength = base.length();
    const char16_t *b = base;
    int keep = baseLength;
    // Cuts the base after its last backslash: "C:\a\b.txt" with ".\c.txt" gives "C:\a\c.txt". A
    // base without a backslash adds nothing.
    while (keep > 0 && b[keep - 1] != u'\\')
        --keep;

    int skip = 0;
    if (relativeLength >= 2 && rel[0] == u'.' && rel[1] == u'\\')
        skip = 2;
    while (skip < relativeLength && rel[skip] == u'/')
        ++skip;

    Bstrlib::BString combined(b, keep);
    combined += Bstrlib::BString(rel + skip, relativeLength - skip);
    result = combined;
    return true;
}

} // namespace tavra

bool RemoveFileSpec(const char16_t *path, Bstrlib::BString &result)
{
    tavra::PathParts parts;
    if (!tavra::SplitPath(path, parts))
        return false;
    result = parts.drive + parts.directory;
    return true;
}

// Text after the last separator counts as a file name and gets no folder. The whole directory is
// tried first, so the walk over prefixes runs only when that neither creates nor finds it.
bool CreateDirectoryRecursive(const char16_t *path)
{
    if (!path)
        return false;
    Bstrlib::BString directory;
    RemoveFileSpec(path, directory);
    bool existed = false;
    if (tavra::MakeDirectory(directory, size_t(directory.length()), existed) || existed)
        return true;
    // Create every "\"-terminated prefix, shortest first; the ones already there fail harmlessly.
    for (size_t i = 0; path[i]; ++i) {
        if (path[i] == u'\\')
            tavra::MakeDirectory(path, i + 1, existed);
    }
    return true;
}
