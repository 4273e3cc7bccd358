/*
 * Owns one GL texture name, where zero means none; Create deletes the name if its owner cannot be
 * made.
 */
#include "tavra/include/TextureResource.h"

namespace tavra {

TextureResource::~TextureResource()
{
    if (m_name != 0)
        glDeleteTextures(1, &m_name);
}

std::shared_ptr<TextureResource> TextureResource::Create(GLuint name)
{
    try {
        return std::make_shared<TextureResource>(name);
    } catch (...) {
        if (name != 0)
            glDeleteTextures(1, &name);
        throw;
    }
}

} // namespace tavra
