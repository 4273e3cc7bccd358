/*
 * Registers each font file once and remembers its face name until Clear unregisters the stored
 * paths.
 */
#include "tavra/include/FontResourceCache.h"

#include "tavra/include/NameHash.h"
#include "tavra/include/PrivateFont.h"

#include <algorithm>

namespace tavra {

FontResourceCache::~FontResourceCache() { Clear(); }

void FontResourceCache::Clear()
{
    for (auto &[key, entry] : m_entries)
        PrivateFont::Unregister(entry.path);
    m_entries.clear();
}

bool FontResourceCache::GetFaceName(const Bstrlib::BString &path, Bstrlib::BString &faceName)
{
    // Only the key is lower-cased, so "A.ttf" and "a.ttf" share one entry, while registration and
    // removal use the path as given.
    Bstrlib::BString folded = path;
    folded.tolower();
    const uint32_t key = NameHash(folded);
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        faceName = found->second.faceName;
        // An entry without a name still fails, but is not registered again.
        return found->second.faceName[0] != u'\0';
    }
    // A path the entry cannot hold whole could not be removed again at unload.
    const int length = path.length();
    if (length == 0 || length >= int(std::size(Entry{}.path)))
        return false;
    Bstrlib::BString name;
    if (!PrivateFont::Register(path, name))
        return false;
    // Stored even when the name is empty, because Clear must still unregister the file.
    Entry entry;
    std::copy_n(name.view().data(), std::min<size_t>(name.view().size(), 31), entry.faceName);
    std::copy_n(path.view().data(), size_t(length), entry.path);
    m_entries.emplace(key, entry);
    faceName = name;
    return name.length() > 0;
}

} // namespace tavra
