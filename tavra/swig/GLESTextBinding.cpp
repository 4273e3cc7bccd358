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

// Script setters store through the property: an equal value is not stored again
// and so notifies nobody.
template <class T, auto Get, auto Set>
void AssignIfChanged(GLESText &text, const T &value)
{
    if (!((text.*Get)() == value))
        (text.*Set)(value);
}

// A script's text as the node's string takes it: read into one buffer kept for
// it, so that no string is made between the script's and the node's own.
struct ScriptText {
    std::u16string_view units;
};

} // namespace

namespace lodrin::swig {

// nil gives the empty text.
template <>
struct ValueConvert<ScriptText> {
    static ScriptText Get(lua_State *L, int idx)
    {
        thread_local std::u16string buffer;
        buffer.clear();
        platform::script::ToString16(L, idx, buffer);
        return {buffer};
    }
};

} // namespace lodrin::swig

namespace {

void SetString(GLESText &text, const ScriptText &value)
{
    text.AssignString(value.units);
}

using Bstrlib::BString;
using tavra::Color;
constexpr auto SetColor = AssignIfChanged<Color, &GLESText::GetColor, &GLESText::SetColor>;
constexpr auto SetFontName = AssignIfChanged<BString, &GLESText::GetFontName, &GLESText::SetFontName>;
constexpr auto SetFontPath = AssignIfChanged<BString, &GLESText::GetFontPath, &GLESText::SetFontPath>;
constexpr auto SetFontSize = AssignIfChanged<int, &GLESText::GetFontSize, &GLESText::SetFontSize>;
constexpr auto SetVerticalAlignment =
    AssignIfChanged<int, &GLESText::GetVerticalAlignment, &GLESText::SetVerticalAlignment>;
constexpr auto SetHorizontalAlignment =
    AssignIfChanged<int, &GLESText::GetHorizontalAlignment, &GLESText::SetHorizontalAlignment>;

const ClassBinding<GLESText> s_text(
    tavra::swig::EngineModule(),
    {
        .name = "GLESText",
        .pretty = "tavra::GLESText *",
        .constructor = Constructor<GLESText>,
        .destructor = DeleteObject<GLESText>,
        .methods =
            {
                {"GetString", Method<&GLESText::GetString>},
                {"SetString", Function<SetString>},
                {"MeasureWidth", Query<&GLESText::MeasureWidth>},
                {"MeasureHeight", Query<&GLESText::MeasureHeight>},
                {"CharacterLeft", Query<&GLESText::CharacterLeft>},
                {"CharacterRight", Query<&GLESText::CharacterRight>},
                {"GetColor", Method<&GLESText::GetColor>},
                {"SetColor", Function<SetColor>},
                {"GetFontName", Method<&GLESText::GetFontName>},
                {"SetFontName", Function<SetFontName>},
                {"GetFontPath", Method<&GLESText::GetFontPath>},
                {"SetFontPath", Function<SetFontPath>},
                {"GetFontSize", Method<&GLESText::GetFontSize>},
                {"SetFontSize", Function<SetFontSize>},
                {"GetVerticalAlignment", Method<&GLESText::GetVerticalAlignment>},
                {"SetVerticalAlignment", Function<SetVerticalAlignment>},
                {"GetHorizontalAlignment", Method<&GLESText::GetHorizontalAlignment>},
                {"SetHorizontalAlignment", Function<SetHorizontalAlignment>},
            },
        .attributes =
            {
                {"Size", Method<&GLESText::GetSize>, AssignSize},
                {"String", Method<&GLESText::GetString>, Function<SetString>},
                {"Color", Method<&GLESText::GetColor>, Function<SetColor>},
                {"FontName", Method<&GLESText::GetFontName>, Function<SetFontName>},
                {"FontPath", Method<&GLESText::GetFontPath>, Function<SetFontPath>},
                {"FontSize", Method<&GLESText::GetFontSize>, Function<SetFontSize>},
                {"VerticalAlignment", Method<&GLESText::GetVerticalAlignment>, Function<SetVerticalAlignment>},
                {"HorizontalAlignment", Method<&GLESText::GetHorizontalAlignment>, Function<SetHorizontalAlignment>},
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
