// Script class "WebURL": a URL split for HTTP use.
#include "foundation/SwigBinding.h"
#include "tavra/include/WebURL.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using lodrin::URL;
using lodrin::WebURL;

// Registers the class when this namespace-scope constant is initialised, before main runs. Scripts
// can construct it from nothing or from one BString. The Base entry ties WebURL to URL, whose type
// string must name the same class as the template argument.
const ClassBinding<WebURL> s_webUrl(tavra::swig::EngineModule(), {
    .name = "WebURL",
    .pretty = "lodrin::WebURL *",
    .constructor = Overloads<"new_WebURL", New<WebURL>, New<WebURL, BString>>,
    .destructor = DeleteObject<WebURL>,
    .methods = {
        {"GetServer", Method<&WebURL::GetServer>},
        {"GetUsername", Method<&WebURL::GetUsername>},
        {"GetPassword", Method<&WebURL::GetPassword>},
        {"GetPath", Method<&WebURL::GetPath>},
        {"GetPort", Method<&WebURL::GetPort>},
    },
    .attributes = {},
    .bases = {Base<WebURL, URL>("lodrin::URL *")},
    .scriptType = nullptr,
});

} // namespace
