// Script class "GLESTexture": a texture stage with its texture coordinates and
// a texture taken from an image or shared.
#include "foundation/SwigBinding.h"
#include "tavra/include/GLESTexture.h"
#include "tavra/include/Image.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/TextureResource.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Asset;
using tavra::GLESTexture;
using tavra::Image;
using tavra::SPTextureResource;
using tavra::swig::AssignProperty;
using tavra::swig::PropertyObjectOf;

// An image, else a shared texture; nothing else is taken.
int SetTexture(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Self counts as an argument, so texture:SetTexture(image) gives a stack top of 2. Any
        // other count is refused before a value is converted.
        if (lua_gettop(L) != 2)
            RaiseNoMatch(L, "GLESTexture_SetTexture");
        GLESTexture *self = SelfArg<GLESTexture>(L);
        bool result = true;
        // A null answer here means argument 2 is no Image, which is not yet an error: the shared
        // texture is tried next.
        if (Image *image = PropertyObjectOf<Image>(L, 2)) {
            result = self->SetTexture(image);
        } else {
            SPTextureResource *texture = PropertyObjectOf<SPTextureResource>(L, 2);
            // The raise must not come back, because the next statement dereferences texture.
            if (!texture)
                RaiseInvalidArgument(L, 2);
            // This overload's outcome is not read, so result keeps its initial true; only the
            // image branch can give a script false.
            self->SetTexture(*texture);
        }
        lua_pushboolean(L, result);
        return 1;
    });
}

// The texture has no attribute, so scripts set it through SetTexture alone, while TextureCoords
// can be read and assigned.
const ClassBinding<GLESTexture> s_texture(tavra::swig::EngineModule(), {
    .name = "GLESTexture",
    .pretty = "tavra::GLESTexture *",
    .constructor = Constructor<GLESTexture>,
    .destructor = DeleteObject<GLESTexture>,
    .methods = {
        {"SetTexture", SetTexture},
    },
    .attributes = {
        {"TextureCoords", Method<&GLESTexture::GetTextureCoords>, AssignProperty<&GLESTexture::GetTextureCoords>},
    },
    .bases = {Base<GLESTexture, Asset>("tavra::Asset *")},
    .scriptType = &GLESTexture::s_pvSwigType,
});

} // namespace
