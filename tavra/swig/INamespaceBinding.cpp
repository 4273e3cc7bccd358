// Script classes "INamespace", "ObjectNamespace" and "LUAObjectNamespace": the
// name registries of clips. The subclasses add nothing to what scripts see.
#include "foundation/SwigBinding.h"
#include "tavra/include/Asset.h"
#include "tavra/include/INamespace.h"
#include "tavra/include/LUAObjectNamespace.h"
#include "tavra/include/ObjectNamespace.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Asset;
using tavra::INamespace;
using tavra::LUAObjectNamespace;
using tavra::ObjectNamespace;

// Gives the registry calls below the character pointer they take. Treat the result as borrowed
// from name: use it only while name lives, and do not store it.
const char16_t *Text(const Bstrlib::BString &name)
{
    // An empty name becomes the literal u"", so the registry gets a valid terminated string
    // whatever the conversion would give for an empty one.
    return name.view().empty() ? u"" : static_cast<const char16_t *>(name);
}

bool RegisterName(INamespace &space, const Bstrlib::BString &name, Asset *asset)
{
    // name belongs to the caller and outlives this call, so the borrowed pointer holds throughout
    // it. The registry's bool goes back to the script unchanged.
    return space.RegisterName(Text(name), asset);
}

bool UnregisterName(INamespace &space, const Bstrlib::BString &name, Asset *asset)
{
    return space.UnregisterName(Text(name), asset);
}

// The asset's own class, as its script object records it.
lodrin::SwigScriptObject FindName(INamespace &space, const Bstrlib::BString &name)
{
    return space.FindName(Text(name));
}

// Name spaces belong to their clips' contexts; scripts never own one.
const ClassBinding<INamespace> s_namespace(tavra::swig::EngineModule(), {
    .name = "INamespace",
    .pretty = "tavra::INamespace *",
    .constructor = nullptr,
    .destructor = nullptr,
    .methods = {
        {"RegisterName", Function<&RegisterName>},
        {"UnregisterName", Function<&UnregisterName>},
        {"FindName", Function<&FindName>},
    },
    .attributes = {},
    .bases = {},
    .scriptType = nullptr,
});

// RegisterName, UnregisterName and FindName are reached through the INamespace base, whose
// functions take an INamespace reference and so serve the subclasses too.
const ClassBinding<ObjectNamespace> s_objectNamespace(tavra::swig::EngineModule(), {
    .name = "ObjectNamespace",
    .pretty = "tavra::ObjectNamespace *",
    .constructor = nullptr,
    .destructor = nullptr,
    .methods = {},
    .attributes = {},
    .bases = {Base<ObjectNamespace, INamespace>("tavra::INamespace *")},
    .scriptType = nullptr,
});

// Only the direct parent is listed; INamespace is reached in two steps, through ObjectNamespace.
const ClassBinding<LUAObjectNamespace> s_luaObjectNamespace(tavra::swig::EngineModule(), {
    .name = "LUAObjectNamespace",
    .pretty = "tavra::LUAObjectNamespace *",
    .constructor = nullptr,
    .destructor = nullptr,
    .methods = {},
    .attributes = {},
    .bases = {Base<LUAObjectNamespace, ObjectNamespace>("tavra::ObjectNamespace *")},
    .scriptType = nullptr,
});

} // namespace
