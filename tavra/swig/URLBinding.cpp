// Script class "URL", its enumeration classes and constants, and the plain
// functions that relate URLs to each other.
#include "foundation/SwigBinding.h"
#include "tavra/include/URL.h"
#include "tavra/swig/tavraluabindings.h"

#include <optional>

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using lodrin::URL;
using lodrin::URLParameters;
using lodrin::URLParts;
using lodrin::URLRelationships;
using lodrin::URLType;

// Lets scripts build, edit, print and relate URLs. Small free functions adapt the members that
// need it: the two forms of ToString become separate functions that an overload set can choose
// between, and the static functions relating two URLs become module functions. The parameter map
// is handed out as a value tied to its URL. The enumerations appear twice, as classes and as named
// integer constants.
BString ToStringWhole(URL &self)
{
    return self.ToString();
}

// The argument is passed on unchanged. Among the constants below, ProtocolPrefix is 1 and
// Parameters is 2, so both bits together give All, which is 3.
BString ToStringOmitting(URL &self, URLParts omit)
{
    return self.ToString(omit);
}

// Borrowed from the URL, which the value keeps alive.
int GetParametersForSWIG(lua_State *L)
{
    return Guard(L, [L]() -> int {
        URL *self = SelfArg<URL>(L);
        PushDependent(L, &self->GetParameters(), Type<URLParameters>::descriptor, 1);
        return 1;
    });
}

// One URL for the whole process, handed out without copying: a change a script
// makes to it is seen by every later caller.
int GetCurrentModuleUrl(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Filled on the first call, with the optional recording whether that has happened. Static
        // storage keeps the address fixed, which matters because the script values point straight
        // at this object.
        static std::optional<URL> s_module;
        if (!s_module)
            s_module = URL::GetCurrentModuleUrl();
        // The last argument, false, leaves ownership here. A script value that owned the URL would
        // try to delete an object that was never allocated with new.
        PushObject(L, &*s_module, Type<URL>::descriptor, false);
        return 1;
    });
}

// The arguments go by value: the callers' URLs keep their texts.
URL MakeAbsolute(URL &absolute, URL &relative)
{
    return URL::MakeAbsolute(absolute, relative);
}

URLRelationships GetRelationship(URL &a, URL &b)
{
    return URL::GetRelationship(a, b);
}

URL MakeRelative(URL &from, URL &to)
{
    return URL::MakeRelative(from, to);
}

// Neither attribute can be assigned, yet a script can still change the parameters: the getter
// returns the URL's own map and not a copy, so edits made through it belong to this URL.
const ClassBinding<URL> s_url(tavra::swig::EngineModule(), {
    .name = "URL",
    .pretty = "lodrin::URL *",
    .constructor = Overloads<"new_URL", New<URL, BString>, New<URL, BString, URLType>>,
    .destructor = DeleteObject<URL>,
    .methods = {
        {"PopRootDirectory", Method<&URL::PopRootDirectory>},
        {"PushRootDirectory", Method<&URL::PushRootDirectory>},
        {"AppendToPath", Method<&URL::AppendToPath>},
        {"ToString", Overloads<"URL_ToString", Over<&ToStringWhole>, Over<&ToStringOmitting>>},
        {"GetCustomProtocolName", Method<&URL::GetCustomProtocolName>},
        {"GetParametersForSWIG", GetParametersForSWIG},
    },
    .attributes = {
        {"CustomProtocolName", Method<&URL::GetCustomProtocolName>, nullptr},
        {"Parameters", GetParametersForSWIG, nullptr},
    },
    .bases = {},
    .scriptType = nullptr,
});

// This class and the two enumeration classes after it have no constructor entry. They supply the
// type and a way to delete a value of it, while the names scripts use for the values come from the
// constants further down.
const ClassBinding<URLType> s_urlType(tavra::swig::EngineModule(), {
    .name = "URLType",
    .pretty = "lodrin::URLType *",
    .destructor = DeleteObject<URLType>,
});

const ClassBinding<URLParts> s_urlParts(tavra::swig::EngineModule(), {
    .name = "URLParts",
    .pretty = "lodrin::URLParts *",
    .destructor = DeleteObject<URLParts>,
});

const ClassBinding<URLRelationships> s_urlRelationships(tavra::swig::EngineModule(), {
    .name = "URLRelationships",
    .pretty = "lodrin::URLRelationships *",
    .destructor = DeleteObject<URLRelationships>,
});

// The numbers are written out here and not taken from the enumerators, so a change to an
// enumeration must be repeated by hand. Do not renumber by position: the relationship values go
// from 0 to 2 and leave out 1.
const ConstantBinding s_constants(tavra::swig::EngineModule(), {
    {"URLType_Empty", 0},
    {"URLType_Relative", 1},
    {"URLType_File", 2},
    {"URLType_Http", 3},
    {"URLType_Https", 4},
    {"URLType_Custom", 5},
    {"URLParts_None", 0},
    {"URLParts_ProtocolPrefix", 1},
    {"URLParts_Parameters", 2},
    {"URLParts_All", 3},
    {"URLRelationships_RedheadedStepChild", 0},
    {"URLRelationships_Peer", 2},
    {"URLRelationships_Ancestor", 3},
    {"URLRelationships_Descendant", 4},
});

// Registered directly, since it works on the Lua stack itself and pushes a borrowed object. The
// three functions after it take and return ordinary C++ values, so Function wraps them.
const FunctionBinding s_currentModule(tavra::swig::EngineModule(), "URL_GetCurrentModuleUrl", GetCurrentModuleUrl);
const FunctionBinding s_makeAbsolute(tavra::swig::EngineModule(), "URL_MakeAbsolute", Function<&MakeAbsolute>);
const FunctionBinding s_relationship(tavra::swig::EngineModule(), "URL_GetRelationship", Function<&GetRelationship>);
const FunctionBinding s_makeRelative(tavra::swig::EngineModule(), "URL_MakeRelative", Function<&MakeRelative>);

} // namespace
