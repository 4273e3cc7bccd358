// Script class "GLESSprite2D": a node with a colour, texture coordinates, a size
// and a texture taken from an image, a shared texture or a file.
#include "foundation/SwigBinding.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/Image.h"
#include "tavra/include/TextureResource.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Color;
using tavra::GLESSprite2D;
using tavra::Image;
using tavra::Node;
using tavra::SPTextureResource;
using tavra::swig::AssignProperty;
using tavra::swig::PropertyObjectOf;

// An image, else a shared texture, else anything read as a path (a number too).
int SetTexture(lua_State *L)
{
    return Guard(L, [L]() -> int {
        if (lua_gettop(L) != 2)
            RaiseNoMatch(L, "GLESSprite2D_SetTexture");
        GLESSprite2D *self = SelfArg<GLESSprite2D>(L);
        bool result = true;
        if (Image *image = PropertyObjectOf<Image>(L, 2))
            result = self->SetTexture(image);
        else if (SPTextureResource *texture = PropertyObjectOf<SPTextureResource>(L, 2))
            self->SetTexture(*texture);
        else
            result = self->SetTexture(ValueConvert<Bstrlib::BString>::Get(L, 2));
        lua_pushboolean(L, result);
        return 1;
    });
}

// Through the property: stored and notified only when the colour changes.
void AssignColor(GLESSprite2D &sprite, const Color &color) { sprite.GetColorProperty() = color; }

const ClassBinding<GLESSprite2D> s_sprite(tavra::swig::EngineModule(), {
    .name = "GLESSprite2D",
    .pretty = "tavra::GLESSprite2D *",
    .constructor = Constructor<GLESSprite2D>,
    .destructor = DeleteObject<GLESSprite2D>,
    .methods = {
        {"SetTexture", SetTexture},
        {"SetTextureRef", Method<&GLESSprite2D::SetTextureRef>},
        {"IsTextureSet", Method<&GLESSprite2D::IsTextureSet>},
        {"GetColor", Method<&GLESSprite2D::GetColor>},
        {"SetColor", Function<&AssignColor>},
    },
    .attributes = {
        {"Color", Method<&GLESSprite2D::GetColor>, Function<&AssignColor>},
        {"TextureCoords", Method<&GLESSprite2D::GetTextureCoords>, AssignProperty<&GLESSprite2D::GetTextureCoords>},
        {"Size", Method<&GLESSprite2D::GetSize>, AssignProperty<&GLESSprite2D::GetSize>},
    },
    .bases = {Base<GLESSprite2D, Node>("tavra::Node *")},
    .scriptType = &GLESSprite2D::s_pvSwigType,
});

} // namespace
