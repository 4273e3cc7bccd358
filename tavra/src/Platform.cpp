#include "tavra/include/Platform.h"

#include "tavra/include/Asset.h"
#include "tavra/include/Behavior.h"
#include "tavra/include/Group.h"
#include "tavra/swig/tavraluabindings.h"

namespace tavra {

Platform::Platform() = default;

Platform::~Platform() = default;

bool Platform::Initialize()
{
    // "ComponentClipCharacter" registers here first, with the extension list "nothing".
    RegisterAsset<Group>(u"Group");
    // "Component" registers here.
    RegisterAsset<Behavior>(u"Behavior");
    // "Sound" registers here.
    // The list views register here: "ListView", then "SequentialListView".
    return true;
}

bool Platform::CreateStage(Stage **)
{
    return false;
}

bool Platform::CreateAsset(const Bstrlib::BString &typeName, Asset *&out)
{
    for (AssetPluginBase *plugin : m_assetPlugins)
        if (plugin && plugin->Create(typeName, out) && out)
            return true;
    return false;
}

bool Platform::CreateCharacter(const Bstrlib::BString &typeName, CharacterPtr &out)
{
    for (CharacterPluginBase *plugin : m_characterPlugins)
        if (plugin && plugin->Create(typeName, out) && out)
            return true;
    return false;
}

bool Platform::RegisterScriptModule(lua_State *state)
{
    luaopen_tavra(state);
    return true;
}

void Platform::RegisterAssetPlugin(AssetPluginBase *plugin)
{
    if (!plugin) {
        TAVRA_ASSERT(false);
        return;
    }
    if (!m_assetPlugins.Add(plugin))
        delete plugin;
}

void Platform::RegisterCharacterPlugin(CharacterPluginBase *plugin)
{
    if (!plugin) {
        TAVRA_ASSERT(false);
        return;
    }
    if (!m_characterPlugins.Add(plugin))
        delete plugin;
}

} // namespace tavra
