#pragma once
// The one place where the engine turns the type names written in movie documents
// into objects: assets and library characters, by plug-ins looked up in
// registration order. It also installs the engine's script module in new states.
#include "foundation/BString.h"
#include "tavra/include/AssetPlugin.h"
#include "tavra/include/CharacterPlugin.h"
#include "tavra/include/List.h"
#include "tavra/include/TavraExport.h"

#include <lua.hpp>

#include <atomic>

namespace tavra {

class Asset;
class Stage;

class TAVRA_API Platform {
public:
    Platform();
    Platform(const Platform &) = delete;
    Platform &operator=(const Platform &) = delete;
    virtual ~Platform();

    // Registers the plug-ins of the classes that do not depend on the graphics API.
    virtual bool Initialize();
    // This platform has no stage of its own.
    virtual bool CreateStage(Stage **out);
    // The first plug-in, in registration order, that makes an asset of exactly this
    // name; the asset belongs to the caller. False (out untouched) when none has it.
    virtual bool CreateAsset(const Bstrlib::BString &typeName, Asset *&out);
    // As CreateAsset; the out reference releases what it held when a character is made.
    virtual bool CreateCharacter(const Bstrlib::BString &typeName, CharacterPtr &out);
    // Opens the engine's script module in the state.
    virtual bool RegisterScriptModule(lua_State *state);

    // The platform owns the plug-in from now on. A null plug-in (a failed
    // allocation) is reported and left out.
    void RegisterAssetPlugin(AssetPluginBase *plugin);
    void RegisterCharacterPlugin(CharacterPluginBase *plugin);

    const List<AssetPluginBase *> &GetAssetPlugins() const noexcept { return m_assetPlugins; }
    const List<CharacterPluginBase *> &GetCharacterPlugins() const noexcept { return m_characterPlugins; }

protected:
    template <class T>
    void RegisterAsset(const char16_t *typeName)
    {
        RegisterAssetPlugin(new (std::nothrow) AssetPlugin<T>(typeName));
    }

private:
    List<CharacterPluginBase *> m_characterPlugins{List<CharacterPluginBase *>::kDefaultGrowBy, true};
    List<AssetPluginBase *> m_assetPlugins{List<AssetPluginBase *>::kDefaultGrowBy, true};
    // The plug-in that made the last asset (CreateAsset).
    std::atomic<AssetPluginBase *> m_lastAssetPlugin{nullptr};
};

} // namespace tavra
