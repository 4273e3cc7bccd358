// Script class "Color": made by scripts to hand to sprites and texts, and handed
// back by them as owned copies; no members of its own.
#include "foundation/SwigBinding.h"
#include "tavra/include/Color.h"
#include "tavra/swig/tavraluabindings.h"

#include <cstdint>
#include <new>

namespace {

using namespace lodrin::swig;
using tavra::Color;

uint8_t Channel(lua_State *L, int idx) { return ValueConvert<uint8_t>::Get(L, idx); }

// Without arguments opaque white; with three channels opaque.
int NewColor(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Color *color = nullptr;
        switch (lua_gettop(L)) {
        case 0:
            color = new (std::nothrow) Color(255, 255, 255, 255);
            break;
        case 3:
            color = new (std::nothrow) Color(Channel(L, 1), Channel(L, 2), Channel(L, 3), 255);
            break;
        case 4:
            color = new (std::nothrow) Color(Channel(L, 1), Channel(L, 2), Channel(L, 3), Channel(L, 4));
            break;
        default:
            RaiseNoMatch(L, "new_Color");
        }
        PushObject(L, color, Type<Color>::descriptor, true);
        return 1;
    });
}

const ClassBinding<Color> s_color(tavra::swig::EngineModule(), {
    .name = "Color",
    .pretty = "tavra::Color *",
    .constructor = NewColor,
    .destructor = DeleteObject<Color>,
});

} // namespace
