#pragma once
// A contact's picture as a square engine texture and the part of it in use.
#include "tavra/include/RectF.h"
#include "tavra/include/TextureResource.h"

namespace Trelin::services::contacts {

struct ContactPicture {
    tavra::SPTextureResource texture;
    tavra::RectF uv;

    tavra::SPTextureResource GetTexture() const { return texture; }
    tavra::RectF GetUV() const { return uv; }

    static void *s_pvSwigType;
};

} // namespace Trelin::services::contacts
