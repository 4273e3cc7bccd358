#include "tavra/include/Platform.h"

#include "tavra/include/Asset.h"
#include "tavra/include/Behavior.h"
#include "tavra/include/CharacterPlugin.h"
#include "tavra/include/Component.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/Group.h"
#include "tavra/include/ListView.h"
#include "tavra/include/SequentialListView.h"
#include "tavra/include/Sound.h"
#include "tavra/swig/tavraluabindings.h"

#include <new>

namespace tavra {

Platform::Platform() = default;

Platform::~Platform() = default;

bool Platform::Initialize()
{
    RegisterCharacterPlugin(
        new (std::nothrow) CharacterPlugin<ComponentClipCharacter>(u"ComponentClipCharacter", Bstrlib::BString(u"nothing")));
    RegisterAsset<Group>(u"Group");
    RegisterAsset<Component>(u"Component");
    RegisterAsset<Behavior>(u"Behavior");
    RegisterAsset<Sound>(u"Sound");
    RegisterAsset<ListView>(u"ListView");
    RegisterAsset<SequentialListView>(u"SequentialListView");
    return true;
}

bool Platform::CreateStage(Stage **)
{
    return false;
}

bool Platform::CreateAsset(const Bstrlib::BString &typeName, Asset *&out)
{
    // A document's objects come in runs of one type: the plug-in that made the last
    // one is asked first. It was the first of its name in registration order, and
    // plug-ins are only ever appended, so it still is. Its Create compares the name
    // itself, so the name is checked once.
    AssetPluginBase *last = m_lastAssetPlugin.load(std::memory_order_relaxed);
    if (last && last->Create(typeName, out) && out)
        return true;
    for (AssetPluginBase *plugin : m_assetPlugins) {
        if (plugin && plugin->Create(typeName, out) && out) {
            m_lastAssetPlugin.store(plugin, std::memory_order_relaxed);
            return true;
        }
    }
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
