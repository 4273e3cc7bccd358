#pragma once
// The root of everything a movie contains. An asset owns its named properties,
// four script events, its type identity and its children, kept in child lists by
// type; it is attached by its parent, updated inside its frame window on its
// clip's timeline, and loaded from a movie document.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/LuaObjectRef.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/AssetLists.h"
#include "tavra/include/BoolProperty.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/LazyEvent.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/ScriptProperty.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/TypeList.h"

#include <cstddef>
#include <memory>
#include <vector>

#include <lua.hpp>

namespace lodrin {

// An asset's events hand their handlers the asset's own script object.
template <>
struct EventArgument<SwigScriptObject> {
    static void Push(const LuaStateRecord &record, const SwigScriptObject &object) { object.Push(record.state); }
};

} // namespace lodrin

extern template class TAVRA_API lodrin::event<void(lodrin::SwigScriptObject)>;

namespace tavra {

class IVisitor;
class Library;
class Movie;
class MovieClip;
class UpdateContext;

class TAVRA_API Asset {
public:
    using ScriptEvent = LazyEvent<void(lodrin::SwigScriptObject)>;

    // Objects nest no deeper than this below the asset that starts a load: loading,
    // updating and destroying walk the tree by recursion. Deeper objects of a
    // document are refused with a trace (XML documents reach about this far).
    static constexpr int kMaxLoadDepth = 512;

    Asset();
    // A blank asset: nothing is copied or registered, no type, no child list,
    // invisible, "In Frame" and "Duration" 0.
    Asset(const Asset &other);
    Asset &operator=(const Asset &) = delete;
    virtual ~Asset();

    // Children are attached by their parent; the parent owns them from then on.
    virtual bool Attach(Asset *child);
    virtual bool AttachBefore(Asset *ref, Asset *child);
    virtual bool AttachAfter(Asset *ref, Asset *child);
    // Ownership of a detached child returns to the caller. While the child's list
    // is updating, the removal is deferred and this answers false.
    virtual bool Detach(Asset *child);
    virtual bool OnChildAttached(Asset *child);
    virtual bool OnChildDetached(Asset *child);
    virtual bool OnAttached(ObjectContext context);
    virtual bool OnDetached();
    virtual void Update(UpdateContext &context);
    virtual void UpdateChildren(UpdateContext &context);
    virtual void GotoFrame(int frame);
    // Depth first, this asset before its children.
    virtual bool FindFirst(Bstrlib::BString name, Asset **out);
    virtual void Visit(IVisitor *visitor);
    virtual lodrin::SwigScriptObject GetScriptObject();
    virtual bool Load(IDeserializerNode::Ptr &node, Movie *movie);
    virtual bool LoadChildren(IDeserializerNode::Ptr &node, Movie *movie);
    virtual Asset *GetParent() const;
    virtual Movie *GetMovie() const;
    virtual lua_State *GetLUAState() const;
    virtual INamespace *GetNamespace() const;

    // Creates the asset that the node's "Type" names with the movie's platform and
    // loads it into *out (the load's answer is ignored). False when nothing was created.
    static bool Load(IDeserializerNode::Ptr &node, Movie *movie, Asset **out);

    MovieClip *GetMovieClip() const noexcept { return m_context.clip; }
    // The movie's last mouse position; 0 without a movie.
    int GetMouseX() const;
    int GetMouseY() const;
    // This asset and every ancestor are "Visible".
    bool CalculateImmediateVisibility() const;

    bool TypeOf(const char16_t *typeName) const { return m_typeList.TypeOf(typeName); }
    const TypeList &GetTypeList() const noexcept { return m_typeList; }
    // The concrete class's name, as scripts read it.
    const char16_t *GetTypeName() const noexcept { return m_typeName; }

    Bstrlib::BString GetInstanceName() const { return m_instanceName.Get(); }
    void SetInstanceName(const Bstrlib::BString &name) { m_instanceName = name; }
    lodrin::LuaObjectRef GetTag() const { return m_rare ? m_rare->tag : lodrin::LuaObjectRef(); }
    void SetTag(lodrin::LuaObjectRef tag);
    bool GetVisible() const { return m_visible.GetRef(); }
    void SetVisible(bool visible) { m_visible = visible; }
    int GetInFrame() const { return m_inFrame.GetRef(); }
    void SetInFrame(int frame) { m_inFrame = frame; }
    int GetDuration() const { return m_duration.GetRef(); }
    void SetDuration(int duration) { m_duration = duration; }
    // Computed by Update: "Visible" and that of the transform context above.
    bool GetEffectiveVisibility() const noexcept { return m_effectiveVisible; }
    bool IsLoaded() const noexcept { return m_loaded; }
    bool IsDetaching() const noexcept { return m_detaching; }

    PropertyList *GetPropertyList() noexcept { return &m_properties; }
    const AssetLists &GetAssetLists() const noexcept { return m_lists; }
    const std::vector<Asset *> &GetBehaviors() const noexcept;

    lodrin::detail::ILuaEvent &GetOnLoad_Script() noexcept { return onLoad; }
    lodrin::detail::ILuaEvent &GetOnUnload_Script() noexcept { return onUnload; }
    lodrin::detail::ILuaEvent &GetOnUpdate() noexcept { return onUpdate; }
    lodrin::detail::ILuaEvent &GetOnDetached_Script() noexcept { return onDetached; }

    static void *s_pvSwigType;

protected:
    virtual void OnLoad();
    virtual void OnUnload();
    virtual bool InternalOnDetached();
    virtual void RegisterScriptInstance(lua_State *state, INamespace *nameSpace);
    virtual void UnregisterScriptInstance();
    virtual lodrin::SwigScriptObject CreateScriptObject();
    // The library of the owning clip's movie.
    virtual Library *GetLibrary();

    // Runs the inline "Script" in the asset's state with "this" set to the asset.
    bool RunScript();
    void OnInFrameChange(const int &frame);

    bool AddType(const char16_t *typeName) { return m_typeList.AddType(typeName); }
    // The same by the name's NameHash.
    bool AddTypeHash(uint32_t typeHash) { return m_typeList.AddHash(typeHash); }
    // For classes that run their own update and load steps (nodes, clips).
    void SetLoaded(bool loaded) noexcept { m_loaded = loaded; }
    void SetEffectiveVisibility(bool visible) noexcept { m_effectiveVisible = visible; }
    void SetTypeName(const char16_t *typeName) noexcept { m_typeName = typeName; }
    // The first list, in map order, whose type name the child answers to.
    AssetList *ChooseList(const Asset *child) const;
    // Registers a list over a sequence of this asset's own children.
    void RegisterList(const Bstrlib::BString &typeName, std::shared_ptr<AssetList> list);
    // The same over `children`, a member of this object: the list is made only
    // when a child first comes to it (defined with ChildList). The name is a
    // literal: its length is known here, not measured by every object.
    template <class T, std::size_t N>
    void RegisterChildList(const char16_t (&typeName)[N], std::vector<T *> &children);

    const ObjectContext &GetContext() const noexcept { return m_context; }

    // "In Frame", "Duration" and "Visible" as an update pass reads them: the
    // same values, kept beside the rest of what a pass reads.
    bool IsLiveAt(int frame) const noexcept
    {
        const int64_t in = m_passInFrame;
        return frame >= in && frame < in + m_passDuration;
    }
    bool IsVisibleOnPass() const noexcept { return m_passVisible; }

    // Every line of [begin, end).
    static void PrefetchSpan(const void *begin, const void *end) noexcept
    {
        const char *from = static_cast<const char *>(begin);
        const char *last = static_cast<const char *>(end) - 1;
        for (; from < last; from += 64)
            __builtin_prefetch(from);
        __builtin_prefetch(last);
    }
    // The lines of this asset that a still pass reads: up to the property
    // list's animation counter.
    void PrefetchPassLines() const noexcept
    {
        PrefetchSpan(this, reinterpret_cast<const char *>(&m_properties) + sizeof(PropertyAnimationCount));
    }

private:
    // The first list that takes both the reference and the child.
    bool AttachBeside(Asset *ref, Asset *child, bool before);
    void UnregisterScriptInstanceImpl();
    // Makes the pass copies follow their properties.
    void FollowPassCopies() noexcept;

    // What few assets have, made on first need.
    struct Rare {
        lodrin::LuaObjectRef tag;
        std::vector<Asset *> behaviors;
    };
    Rare &GetRare();
    static std::shared_ptr<AssetList> MakeBehaviorList(void *asset);
    static bool HasNoBehaviors(const void *asset);

    // A property whose every change of value is copied into a member of the
    // asset (the pass copy), so that an update pass need not read the property.
    template <class P, class V, V Asset::*Copy>
    class PassCopied final : public P {
    public:
        using P::P;
        using P::operator=;
        void Follow(Asset *owner) noexcept
        {
            this->SetOwnerDistance(owner);
            owner->*Copy = this->GetRef();
        }

    protected:
        void OnNotify() override
        {
            if (this->OwnerDistance())
                this->template DistantOwner<Asset>()->*Copy = this->GetRef();
        }
    };

public:
    // Fired with the asset's script object. Among the first members: every
    // update pass asks it.
    ScriptEvent onUpdate;

private:
    // What every pass reads comes first, within the object's first two lines
    // (up to the animation counter that leads the property list).
    ObjectContext m_context;
    std::unique_ptr<Rare> m_rare;
    AssetLists m_lists;
    bool m_loaded = false;
    bool m_registered = false;
    bool m_effectiveVisible = false;
    bool m_detaching = false;
    int32_t m_passInFrame = 0;
    int32_t m_passDuration = 0;
    bool m_passVisible = false;
    PropertyList m_properties;
    PassCopied<IntProperty, int32_t, &Asset::m_passInFrame> m_inFrame{1};
    PassCopied<IntProperty, int32_t, &Asset::m_passDuration> m_duration{40};
    PassCopied<BoolProperty, bool, &Asset::m_passVisible> m_visible{true};

public:
    // Each fired with the asset's script object.
    ScriptEvent onLoad;
    ScriptEvent onUnload;
    ScriptEvent onDetached;

private:
    TypeList m_typeList;
    const char16_t *m_typeName = nullptr;
    lodrin::SwigScriptObject m_scriptObject;
    StringProperty m_instanceName;
    // The inline script's source text; compiled chunks and running it come with asset scripts.
    ScriptProperty m_script;
    // The name offered to the name space, so that a rename after attaching
    // cannot leave the old name pointing at this asset.
    Bstrlib::BString m_registeredName;
};

} // namespace tavra
