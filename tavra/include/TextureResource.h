#pragma once
// One OpenGL ES texture name, shared by everything that draws with it. The
// texture is deleted when the last shared reference goes.
#include "tavra/include/TavraExport.h"

#include <GLES/gl.h>

#include <memory>

namespace tavra {

class TAVRA_API TextureResource {
public:
    explicit TextureResource(GLuint name) noexcept : m_name(name) {}
    ~TextureResource();
    TextureResource(const TextureResource &) = delete;
    TextureResource &operator=(const TextureResource &) = delete;

    // Takes ownership of name. When the holder cannot be allocated the texture
    // is deleted at once and the allocation error propagates.
    static std::shared_ptr<TextureResource> Create(GLuint name);

    GLuint GetName() const noexcept { return m_name; }

private:
    GLuint m_name;
};

using SPTextureResource = std::shared_ptr<TextureResource>;

} // namespace tavra
