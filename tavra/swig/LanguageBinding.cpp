// Script class "Language": a language file's table, always borrowed from the
// shared pointer that keeps it alive.
#include "foundation/SwigBinding.h"
#include "tavra/include/Language.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Language;

const ClassBinding<Language> s_language(tavra::swig::EngineModule(), {
    .name = "Language",
    .pretty = "tavra::Language *",
    .constructor = nullptr,
    .destructor = DeleteObject<Language>,
    .methods = {},
    .attributes = {},
    .bases = {},
    .scriptType = nullptr,
});

} // namespace
