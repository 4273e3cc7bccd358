#pragma once
// The process's font files: each file is registered with the system once per
// lower-cased path and its family name kept. The host's file names are case-
// sensitive, so the file is opened by the path as given. Destroying the cache removes
// every file it registered.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

#include <cstdint>
#include <map>

namespace tavra {

class TAVRA_API FontResourceCache {
public:
    struct Entry {
        char16_t faceName[32] = {};
        char16_t path[260] = {};
    };

    FontResourceCache() = default;
    FontResourceCache(const FontResourceCache &) = delete;
    FontResourceCache &operator=(const FontResourceCache &) = delete;
    ~FontResourceCache();

    // The family name of the file, registering it on first use. A file that
    // fails leaves no entry, so the next lookup tries again.
    bool GetFaceName(const Bstrlib::BString &path, Bstrlib::BString &faceName);
    // Removes every registered file from the system and forgets it.
    void Clear();
    size_t GetCount() const noexcept { return m_entries.size(); }

private:
    std::map<uint32_t, Entry> m_entries;
};

} // namespace tavra
