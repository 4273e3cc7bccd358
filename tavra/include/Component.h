#pragma once
// A node whose content is its own clip, instantiated from a library character.
// The clip sits beneath the component, is updated inside the component's
// transform and drawn as its picture. With "Smart Component" the clip gets its
// own script state and name space; with "Independent Namespace" its own name space.
#include "foundation/BString.h"
#include "tavra/include/BoolProperty.h"
#include "tavra/include/CharacterReference.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/Node.h"
#include "tavra/include/TavraExport.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace tavra {

class TAVRA_API Component : public Node {
public:
    Component();
    // A blank component: the node part as Node's copy, false flags, no character, no clip.
    Component(const Component &other);
    ~Component() override;

    // Created on first need; null, reported, while no character is bound.
    MovieClip *GetComponentClip();
    lodrin::SwigScriptObject GetComponentClipLUA();
    // Null, reported, while no character is bound.
    ComponentClipCharacter *GetCharacter() const;

    // Each rebinds (a lookup that finds nothing keeps the previous character),
    // drops the current clip and, on an attached component, makes and attaches
    // the new one at once. Each answers true.
    bool SetComponentClipCharacter(ComponentClipCharacter *character);
    bool SetComponentClipCharacter(const Bstrlib::BString &libraryName, int id);
    bool SetComponentClipCharacter(const Bstrlib::BString &libraryName, const Bstrlib::BString &characterName);
    // From the owning clip's library.
    bool SetComponentClipCharacter(const Bstrlib::BString &characterName);

    // The clip only; the component's own child nodes are not touched.
    void Play();
    void Stop();

    void PlayAll() override;
    void StopAll() override;
    void SetFrameAll(int frame) override;
    void Render(RenderContext *context) override;

    bool Detach(Asset *child) override;
    bool OnAttached(ObjectContext context) override;
    bool Load(IDeserializerNode::Ptr &node, Movie *movie) override;
    void Visit(IVisitor *visitor) override;

    // The nodes inside the clip listen for themselves.
    bool HandlesMouse() override;
    bool HandlesSwipe() override;

    bool AcceptsFocus() override;
    bool AcceptFocus(FocusMovedDirection::Value direction) override;
    // Seen from above, focus inside the clip is the component's own.
    void NotifyChildHasFocus(SceneGraphObject *child, SceneGraphObject *focused) override;
    bool NotifyChildOrphaningFocus(SceneGraphObject *child, SceneGraphObject *focused) override;

    bool GetSmartComponent() const { return m_smartComponent.GetRef(); }
    void SetSmartComponent(bool smart) { m_smartComponent = smart; }
    bool GetIndependentNamespace() const { return m_independentNamespace.GetRef(); }
    void SetIndependentNamespace(bool independent) { m_independentNamespace = independent; }
    // The clip when one has been made; never makes one.
    MovieClip *PeekComponentClip() const noexcept { return m_clip.get(); }
    bool IsCharacterBound() const noexcept { return m_ComponentClip.IsInitialized() || m_directCharacter; }

    static const char16_t *GetType() noexcept { return u"Component"; }

    static void *s_pvSwigType;

protected:
    bool InternalOnDetached() override;
    // The clip's update runs inside the component's transform, with the same
    // context, before onUpdate fires and before the children.
    void UpdateContent(UpdateContext &context) override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    // Replaces the clip after a rebinding; bound answers whether the lookup bound something.
    void AfterRebind(bool bound, bool unbound);
    void DropClip();

    BoolProperty m_smartComponent{false};
    BoolProperty m_independentNamespace{false};
    CharacterReference<ComponentClipCharacter> m_ComponentClip;
    // A character handed over directly, outside any library lookup.
    boost::intrusive_ptr<BaseCharacter> m_directCharacter;
    std::unique_ptr<MovieClip> m_clip;
};

} // namespace tavra
