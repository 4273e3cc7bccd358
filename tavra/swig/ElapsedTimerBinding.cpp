// Script class "ElapsedTimer": timers that scripts create and own. Readings go
// out as 16.16 seconds, truncated.
#include "foundation/SwigBinding.h"
#include "tavra/include/ElapsedTimer.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::ElapsedTimer;

// The tables read as tables.
// clang-format off
const ClassBinding<ElapsedTimer> s_elapsedTimer(tavra::swig::EngineModule(), {
    .name = "ElapsedTimer",
    .pretty = "tavra::ElapsedTimer *",
    .constructor = Constructor<ElapsedTimer>,
    .destructor = DeleteObject<ElapsedTimer>,
    .methods = {
        {"Reset", Method<&ElapsedTimer::Reset>},
        {"Start", Method<&ElapsedTimer::Start>},
        {"Stop", Method<&ElapsedTimer::Stop>},
        {"Advance", Method<&ElapsedTimer::Advance>},
        {"GetAbsoluteTime", Method<&ElapsedTimer::GetAbsoluteTime>},
        {"GetTime", Method<&ElapsedTimer::GetTime>},
        {"GetElapsedTime", Query<&ElapsedTimer::GetElapsedTime>},
        {"IsStopped", Method<&ElapsedTimer::IsStopped>},
    },
    .attributes = {},
    .bases = {},
    .scriptType = &ElapsedTimer::s_pvSwigType,
});

// clang-format on
} // namespace
