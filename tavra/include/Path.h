#pragma once
// Engine paths are UTF-16 with "\" as the separator; "/" is accepted where the
// splitter looks for separators.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

struct PathParts {
    Bstrlib::BString drive;     // "C:" or empty
    Bstrlib::BString directory; // with its trailing separator
    Bstrlib::BString fileName;  // without the extension
    Bstrlib::BString extension; // without the dot
};

// False only for a null path.
TAVRA_API bool SplitPath(const char16_t *path, PathParts &parts);

// relative as is when it is absolute (leading separator or a drive); otherwise
// base up to and including its last "\", followed by relative without a leading
// ".\" or "/". ".." is left alone.
TAVRA_API bool CombinePath(Bstrlib::BString base, Bstrlib::BString relative, Bstrlib::BString &result);

} // namespace tavra

// result = drive and directory of path. False only for a null path.
TAVRA_API bool RemoveFileSpec(const char16_t *path, Bstrlib::BString &result);

// Creates the folder that path lies in, and every missing folder above it.
// False only for a null path.
TAVRA_API bool CreateDirectoryRecursive(const char16_t *path);
