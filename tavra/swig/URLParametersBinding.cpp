// Script class "URLParameters": a URL's own parameter map, reached through the
// URL's "Parameters".
#include "foundation/SwigBinding.h"
#include "tavra/include/URL.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using lodrin::URLParameters;

// Lets scripts read and edit the parameters of a URL in place. There is no constructor entry, so a
// script starts from a URL, whose getter pushes this map as a value that depends on it. The calls
// go straight to the class's own members, with no checks added here.
const ClassBinding<URLParameters> s_urlParameters(tavra::swig::EngineModule(), {
    .name = "URLParameters",
    .pretty = "lodrin::URLParameters *",
    .constructor = nullptr,
    .destructor = DeleteObject<URLParameters>,
    .methods = {
        {"Clear", Method<&URLParameters::Clear>},
        {"AppendParameters", Method<&URLParameters::AppendParameters>},
        {"AddParameter", Method<&URLParameters::AddParameter>},
        {"GetParameter", Method<&URLParameters::GetParameter>},
        {"ToString", Method<&URLParameters::ToString>},
    },
    .attributes = {},
    .bases = {},
    .scriptType = nullptr,
});

} // namespace
