// Script class "GLESTexture": a texture stage with its texture coordinates and
// a texture taken from an image or shared.
#include "foundation/SwigBinding.h"
#include "tavra/include/GLESTexture.h"
#include "tavra/include/Image.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/TextureResource.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Asset;
using tavra::GLESTexture;
using tavra::Image;
using tavra::RectFProperty;
using tavra::SPTextureResource;

// Whether the value at idx is an object of T; T unbound in this process means no.
template <class T>
T *ObjectOf(lua_State *L, int idx)
{
    TypeInfo *type = Type<T>::descriptor;
    void *p = nullptr;
    if (!type || lua_type(L, idx) != LUA_TUSERDATA || !ConvertPointer(L, idx, &p, type))
        return nullptr;
    return static_cast<T *>(p);
}

// An image, else a shared texture; nothing else is taken.
int SetTexture(lua_State *L)
{
    return Guard(L, [L]() -> int {
        if (lua_gettop(L) != 2)
            RaiseNoMatch(L, "GLESTexture_SetTexture");
        GLESTexture *self = SelfArg<GLESTexture>(L);
        bool result = true;
        if (Image *image = ObjectOf<Image>(L, 2)) {
            result = self->SetTexture(image);
        } else {
            SPTextureResource *texture = ObjectOf<SPTextureResource>(L, 2);
            if (!texture)
                RaiseInvalidArgument(L, 2);
            self->SetTexture(*texture);
        }
        lua_pushboolean(L, result);
        return 1;
    });
}

// Copies the value of another property; a null stage takes no write.
int AssignTextureCoords(lua_State *L)
{
    return Guard(L, [L]() -> int {
        GLESTexture *self = ObjectArg<GLESTexture>(L, 1);
        const RectFProperty &value = Arg<const RectFProperty &>(L, 2);
        if (self)
            self->GetTextureCoords() = value;
        return 0;
    });
}

const ClassBinding<GLESTexture> s_texture(tavra::swig::EngineModule(), {
    .name = "GLESTexture",
    .pretty = "tavra::GLESTexture *",
    .constructor = Constructor<GLESTexture>,
    .destructor = DeleteObject<GLESTexture>,
    .methods = {
        {"SetTexture", SetTexture},
    },
    .attributes = {
        {"TextureCoords", Method<&GLESTexture::GetTextureCoords>, AssignTextureCoords},
    },
    .bases = {Base<GLESTexture, Asset>("tavra::Asset *")},
    .scriptType = &GLESTexture::s_pvSwigType,
});

} // namespace
