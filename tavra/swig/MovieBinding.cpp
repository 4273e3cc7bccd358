// Script class "Movie": scripts only restart a movie's frame clock.
#include "foundation/SwigBinding.h"
#include "tavra/include/Movie.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Movie;

// The host holds the movie by reference count; scripts never own it.
const ClassBinding<Movie> s_movie(tavra::swig::EngineModule(), {
    .name = "Movie",
    .pretty = "tavra::Movie *",
    .constructor = nullptr,
    .destructor = nullptr,
    .methods = {
        {"UpdateReset", Method<&Movie::UpdateReset>},
    },
    .attributes = {},
    .bases = {},
    .scriptType = &Movie::s_pvSwigType,
});

} // namespace
