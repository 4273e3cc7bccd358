#pragma once
// The process-wide index from image file path to texture: every user of a path
// shares one texture, which lives as long as some user holds it. Only textures
// added as persistent are kept alive by the cache itself.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/TextureResource.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace tavra {

class TAVRA_API ResourceCache {
public:
    ResourceCache(const ResourceCache &) = default;
    ResourceCache &operator=(const ResourceCache &) = default;

    // Created empty on first use.
    static ResourceCache &Instance();
    // Releases the persistent textures and the index; a later Instance starts empty.
    static void Destroy();

    // Paths are matched exactly (case and separators included).
    bool GetTexture(const Bstrlib::BString &path, SPTextureResource &out);
    bool AddPersistentTexture(const Bstrlib::BString &path);
    // Drops the index entries whose textures are gone.
    void GarbageCollect();

    std::size_t GetEntryCount() const { return m_index.size(); }

private:
    ResourceCache() = default;

    std::map<Bstrlib::BString, std::weak_ptr<TextureResource>> m_index;
    std::vector<SPTextureResource> m_persistent;

    static std::unique_ptr<ResourceCache> m_Instance;
};

} // namespace tavra
