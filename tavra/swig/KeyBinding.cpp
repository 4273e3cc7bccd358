// Script class "Key": the key record of keyboard events. Writing "Code" keeps the
// number's integer part.
#include "foundation/SwigBinding.h"
#include "tavra/include/Key.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Key;

const ClassBinding<Key> s_key(tavra::swig::EngineModule(), {
    .name = "Key",
    .pretty = "tavra::Key *",
    .constructor = Constructor<Key>,
    .destructor = DeleteObject<Key>,
    .methods = {},
    .attributes = {
        {"Code", FieldGet<&Key::Code>, FieldSet<&Key::Code>},
        {"Char", FieldGet<&Key::Char>, FieldSet<&Key::Char>},
        {"Repeat", FieldGet<&Key::Repeat>, FieldSet<&Key::Repeat>},
    },
    .bases = {},
    .scriptType = &Key::s_pvSwigType,
});

} // namespace
