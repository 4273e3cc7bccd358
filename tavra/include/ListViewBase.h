#pragma once
// A scene node that shows a virtualised list. It owns a generator (which makes
// the items) and a layout (which scrolls, decides what is realised and places
// it), hosts the items as its children, runs the layout once per frame and
// forwards scrolling, momentum, focus and hit tests to it.
#include "foundation/BString.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/CharacterReference.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/INamespace.h"
#include "tavra/include/ListClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"
#include "tavra/include/Vector3Property.h"

#include <vector>

namespace tavra {

class Camera;

template <class TGenerator, class TLayout>
class TAVRA_API ListViewBase : public Node, public IItemHost {
public:
    ListViewBase();
    ListViewBase(const ListViewBase &) = delete;
    // Finalises and destroys the layout, then the generator (and with it the items).
    ~ListViewBase() override;

    // ---- IItemHost ----
    void HostItem(Node *node) override;
    void UnhostItem(Node *node) override;
    Vector3F GetViewport() override;
    Node *GetHostObject() override { return this; }
    void RequestUpdate() override;
    CThreadDispatcher *GetDispatcher() override;

    // ---- the list operations; each needs a usable layout ----
    virtual bool FocusItems();
    virtual void ForceLayout();
    virtual void ApplyScrollDelta(const Vector3F &delta);
    virtual void ApplyMomentum(const Vector3F &velocity);
    virtual Vector3F GetMomentum();
    virtual void ClearMomentum();
    virtual void EnableMomentum();
    virtual void DisableMomentum();
    virtual bool IsScrolling();
    virtual float GetVerticalScrollOffset();
    virtual void SetVerticalScrollOffset(float value);
    virtual float GetHorizontalScrollOffset();
    virtual void SetHorizontalScrollOffset(float value);
    virtual void JumpToIndex(int index);
    virtual void JumpToFirstVisible();
    // Screen pixels; -1 when the point misses the view.
    virtual int GetIndexAtMousePoint(float x, float y);
    // Local scene units (x right, y up from the top left); -1 without a layout.
    virtual int GetIndexAtPoint(float x, float y);

    // Ownership passes to the view; null clears.
    void SetGenerator(TGenerator *generator);
    void SetLayout(TLayout *layout);
    TGenerator *GetGeneratorObject() const noexcept { return m_generator; }
    TLayout *GetLayoutObject() const noexcept { return m_layout; }
    lodrin::SwigScriptObject GetGenerator() const noexcept { return m_generatorHandle; }
    lodrin::SwigScriptObject GetLayout() const noexcept { return m_layoutHandle; }
    bool HasGenerator() const noexcept { return m_generatorHandle.object != nullptr; }
    bool HasLayout() const noexcept { return m_layoutHandle.object != nullptr; }

    bool HasComponent() const noexcept { return m_component.IsInitialized(); }
    Bstrlib::BString GetComponentLibraryName();
    int GetComponentLibraryID();

    bool GetAllowScrollToEnd() const noexcept { return m_allowScrollToEnd; }
    void SetAllowScrollToEnd(bool allow);

    Vector3Property &GetViewportProperty() noexcept { return m_viewport; }
    // How this frame's items are kept inside the view's area.
    const ListClip &GetClip() const noexcept { return m_clip; }
    Node *GetFocusedChild() const noexcept { return m_focusedChild; }

    // ---- Node ----
    bool Load(IDeserializerNode::Ptr &node, Movie *movie) override;
    bool OnAttached(ObjectContext context) override;
    void Update(UpdateContext &context) override;
    // Draws nothing itself: opens the area its items draw in before them and closes it after.
    void Render(RenderContext *context) override;
    void GetBounds(Vector3 corners[4]) override;
    void GetBounds(RectF &bounds) override;
    void NotifyChildHasFocus(SceneGraphObject *child, SceneGraphObject *focused) override;
    bool NotifyChildOrphaningFocus(SceneGraphObject *child, SceneGraphObject *focused) override;
    bool AcceptsFocus() override;
    bool AcceptFocus(FocusMovedDirection::Value direction) override;
    bool ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key) override;

protected:
    bool InternalOnDetached() override;
    void UpdateChildren(UpdateContext &context) override;

private:
    bool LayoutUsable() const;
    void InitializeGenerator();
    void RecordGeneratorHandle();
    void RecordLayoutHandle();
    int LayoutHitTest(float x, float y);
    // A name space for an item being hosted: one that no hosted item holds any
    // more, else a new one, kept for the items to come.
    NamespacePtr ItemNamespace();

    Vector3Property m_viewport;
    bool m_allowScrollToEnd = false;
    CharacterReference<ComponentClipCharacter> m_component;
    Camera *m_camera = nullptr;
    TGenerator *m_generator = nullptr;
    TLayout *m_layout = nullptr;
    lodrin::SwigScriptObject m_generatorHandle;
    lodrin::SwigScriptObject m_layoutHandle;
    Node *m_focusedChild = nullptr;
    // Every name space made for items; an item hosted again takes one back
    // instead of making its own, names included.
    std::vector<NamespacePtr> m_itemNamespaces;
    ListClip m_clip;
};

class IItemGenerator;
class IListLayout;
class ISequentialItemGenerator;
class ISequentialListLayout;

extern template class TAVRA_API ListViewBase<IItemGenerator, IListLayout>;
extern template class TAVRA_API ListViewBase<ISequentialItemGenerator, ISequentialListLayout>;

} // namespace tavra
