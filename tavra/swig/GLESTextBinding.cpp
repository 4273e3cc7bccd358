// Script class "GLESText": a node drawing a string, with its text, colour, font
// and alignment, and its box size.
#include "foundation/SwigBinding.h"
#include "tavra/include/GLESText.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::GLESText;
using tavra::Node;
using tavra::SizeProperty;

// The size attribute copies a size property's value; a null text takes no write.
int AssignSize(lua_State *L)
{
    return Guard(L, [L]() -> int {
        GLESText *self = ObjectArg<GLESText>(L, 1);
        const SizeProperty &value = Arg<const SizeProperty &>(L, 2);
        if (self)
            self->GetSize() = value;
        return 0;
    });
}

const ClassBinding<GLESText> s_text(tavra::swig::EngineModule(), {
    .name = "GLESText",
    .pretty = "tavra::GLESText *",
    .constructor = Constructor<GLESText>,
    .destructor = DeleteObject<GLESText>,
    .methods = {
        {"GetString", Method<&GLESText::GetString>},
        {"SetString", Method<&GLESText::SetString>},
        {"GetColor", Method<&GLESText::GetColor>},
        {"SetColor", Method<&GLESText::SetColor>},
        {"GetFontName", Method<&GLESText::GetFontName>},
        {"SetFontName", Method<&GLESText::SetFontName>},
        {"GetFontPath", Method<&GLESText::GetFontPath>},
        {"SetFontPath", Method<&GLESText::SetFontPath>},
        {"GetFontSize", Method<&GLESText::GetFontSize>},
        {"SetFontSize", Method<&GLESText::SetFontSize>},
        {"GetVerticalAlignment", Method<&GLESText::GetVerticalAlignment>},
        {"SetVerticalAlignment", Method<&GLESText::SetVerticalAlignment>},
        {"GetHorizontalAlignment", Method<&GLESText::GetHorizontalAlignment>},
        {"SetHorizontalAlignment", Method<&GLESText::SetHorizontalAlignment>},
    },
    .attributes = {
        {"Size", Method<&GLESText::GetSize>, AssignSize},
        {"String", Method<&GLESText::GetString>, Method<&GLESText::SetString>},
        {"Color", Method<&GLESText::GetColor>, Method<&GLESText::SetColor>},
        {"FontName", Method<&GLESText::GetFontName>, Method<&GLESText::SetFontName>},
        {"FontPath", Method<&GLESText::GetFontPath>, Method<&GLESText::SetFontPath>},
        {"FontSize", Method<&GLESText::GetFontSize>, Method<&GLESText::SetFontSize>},
        {"VerticalAlignment", Method<&GLESText::GetVerticalAlignment>, Method<&GLESText::SetVerticalAlignment>},
        {"HorizontalAlignment", Method<&GLESText::GetHorizontalAlignment>,
         Method<&GLESText::SetHorizontalAlignment>},
    },
    .bases = {Base<GLESText, Node>("tavra::Node *")},
    .scriptType = &GLESText::s_pvSwigType,
});

// The text-drawing flags the renderer passes on: horizontal and vertical values combine.
const ConstantBinding s_alignments(tavra::swig::EngineModule(), {
    {"Alignment_Left", 0},
    {"Alignment_HorizontalCenter", 1},
    {"Alignment_Right", 2},
    {"Alignment_Top", 0},
    {"Alignment_VerticalCenter", 4},
    {"Alignment_Bottom", 8},
});

} // namespace
