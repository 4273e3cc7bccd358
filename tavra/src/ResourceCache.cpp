/*
 * Hands out shared textures by path. The index holds weak references, so a texture lives only
 * while a caller or the persistent list holds it; the next request after that loads it again.
 * Persistent textures take the same lookup and differ only in the strong reference kept for them.
 */
#include "tavra/include/ResourceCache.h"

#include "foundation/RefCounted.h"
#include "tavra/include/Image.h"
#include "tavra/src/HostPath.h"
#include "tavra/src/PictureLoader.h"
#include "tavra/src/TextureUpload.h"
#include "platform/imaging/PixelBuffer.h"

#include <boost/intrusive_ptr.hpp>

namespace tavra {

std::unique_ptr<ResourceCache> ResourceCache::m_Instance;

ResourceCache &ResourceCache::Instance()
{
    // Also runs at the first use after Destroy, so a reference taken before Destroy must not be
    // reused.
    if (!m_Instance)
        m_Instance.reset(new ResourceCache);
    return *m_Instance;
}

void ResourceCache::Destroy() { m_Instance.reset(); }

bool ResourceCache::GetTexture(const Bstrlib::BString &path, SPTextureResource &out)
{
    auto entry = m_index.find(path);
    if (entry != m_index.end()) {
        if (SPTextureResource texture = entry->second.lock()) {
            out = std::move(texture);
            return true;
        }
    }
    SPTextureResource texture;
    // Most pictures are PNGs of a texture's sides, made into textures without the
    // image library; the rest go through an image.
    platform::imaging::PixelBuffer pixels;
    // A failure in this chain is not final: the image route below still gets its try.
    const bool read =
        PictureLoader::TextureSizedPng(HostPath(path), pixels) && TextureUpload::FromPixels(pixels, texture) && texture;
    if (!read) {
        boost::intrusive_ptr<Image> image(new Image);
        if (!image->LoadFile(path) || !image->GetTexture(texture) || !texture)
            return false;
    }
    // An expired entry is still in the index, and emplace would leave it unchanged, so it is
    // assigned.
    if (entry != m_index.end())
        entry->second = texture;
    else
        m_index.emplace(path, texture);
    out = std::move(texture);
    return true;
}

bool ResourceCache::AddPersistentTexture(const Bstrlib::BString &path)
{
    SPTextureResource texture;
    if (!GetTexture(path, texture))
        return false;
    m_persistent.push_back(std::move(texture));
    return true;
}

void ResourceCache::GarbageCollect()
{
    std::erase_if(m_index, [](const auto &entry) { return entry.second.expired(); });
}

} // namespace tavra
