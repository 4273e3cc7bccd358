#pragma once
// Arranges the items of a random-access generator in a grid of equal tiles: as
// many columns as whole tiles fit across the viewport, rows downwards. Realises
// only the rows that meet the viewport, scrolls on both axes with momentum and
// springy ends, moves the selection with the arrow keys and keeps an optional
// selection node drawn under or over the selected tile.
#include "foundation/Event.h"
#include "foundation/OutParam.h"
#include "tavra/include/IListLayout.h"
#include "tavra/include/IRealizedItemVisitor.h"
#include "tavra/include/ScrollingListLayout.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace tavra {
class Node;
} // namespace tavra

extern template class TAVRA_API lodrin::event<void(tavra::Node *, out_param<bool>)>;

namespace tavra {

class IItemHost;
class IItemGenerator;
class Node;

class TAVRA_API TileLayout : public ScrollingListLayout<IListLayout>, public IRealizedItemVisitor {
public:
    // Handlers get the selection node and the handled flag.
    using SelectorEvent = lodrin::event<void(Node *, out_param<bool>)>;
    using FinishEvent = lodrin::event<void()>;

    TileLayout() = default;
    ~TileLayout() override;

    // ---- ILayout ----
    bool Update() override;
    void UpdateChildren(UpdateContext &context) override;
    void SetAllowScrollToEnd(bool allow) override;
    void ApplyScrollDelta(const Vector3F &delta) override;
    bool SupportsAbsoluteScrolling() override { return true; }
    void SetScrollOffset(const Vector3F &offset) override;
    void ApplyMomentum(const Vector3F &velocity) override;
    void ClearMomentum() override;
    bool AcceptsFocus() override;
    bool AcceptFocus(FocusMovedDirection::Value direction) override;
    void NotifyChildHasFocus(SceneGraphObject *child) override;
    bool ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key) override;
    using IListLayout::JumpToIndex;
    void JumpToIndex(int index, int alignment, int options) override;
    void JumpToFirstVisible() override;

    // ---- IListLayout ----
    void Initialize(IItemGenerator *generator, IItemHost *host) override;
    void Finalize() override;
    int GetIndexAtPoint(float x, float y) override;
    lodrin::SwigScriptObject CreateScriptObject() override;

    void VisitRealizedItem(int index, IListItem *item, bool flag, void *user) override;

    // ---- its own ----
    virtual void GetContentSize(Vector3F &out, const Vector3F &viewport);
    virtual void ArrangeItem(int index, Node *node, const Vector3F &viewport, const Vector3F &offset,
                             const Vector3F &tile, int rows, int columns, bool immediate);
    virtual void PositionItem(int index, Node *node, const Vector3F &viewport, const Vector3F &offset,
                              const Vector3F &tile, int rows, int columns, const Vector3F &position, bool immediate);
    virtual void SetSelectionNode(Node *node);
    virtual Node *GetSelectionNode() { return m_selectionNode; }
    virtual bool GetRenderSelectionFirst() { return m_renderSelectionFirst; }
    virtual void SetRenderSelectionFirst(bool first) { m_renderSelectionFirst = first; }
    virtual void RealizeVisibleItems(int first, int count, const Vector3F &viewport, const Vector3F &offset,
                                     const Vector3F &tile, int rows, int columns);
    virtual void GetVisibleRange(const Vector3F &origin, const Vector3F &region, const Vector3F &offset, int rows,
                                 int columns, const Vector3F &tile, int count, int &first, int &visibleCount);

    int GetScrollBehavior() const noexcept { return m_scrollBehavior; }
    void SetScrollBehavior(int behavior);
    int GetFirstVisible() const noexcept { return m_firstVisible; }
    int GetVisibleCount() const noexcept { return m_visibleCount; }
    // The tile position of an index at the current offset (y up).
    Vector3F GetTilePosition(int index, const Vector3F &tile, int columns) const;

    lodrin::detail::ILuaEvent &GetExtendShowSelector() noexcept { return ExtendShowSelector; }
    lodrin::detail::ILuaEvent &GetExtendHideSelector() noexcept { return ExtendHideSelector; }
    lodrin::detail::ILuaEvent &GetOnMomentumFinish() noexcept { return onMomentumFinish; }

    SelectorEvent ExtendShowSelector;
    SelectorEvent ExtendHideSelector;
    FinishEvent onMomentumFinish;

    static void *s_pvSwigType;

protected:
    bool GeneratorReady() const;
    // The tile size resolved against the viewport.
    Vector3F ResolveTile(const Vector3F &viewport) const;
    static int Columns(const Vector3F &viewport, const Vector3F &tile);
    IItemGenerator *GetGenerator() const noexcept { return m_generator; }
    IItemHost *GetHost() const noexcept { return m_host; }
    const Vector3F &GetLastViewport() const noexcept { return m_lastViewport; }

private:
    struct Placement;

    void ShowSelector();
    void HideSelector();
    void MaxOffsets(const Vector3F &viewport, const Vector3F &size, float &maxX, float &maxY);
    bool SelectIndexByFocus(int index);
    int LastVisible() const;
    void OnChanged(int, int);
    void OnMoved(int, int, int);
    void OnReset();
    void OnSelectedIndexChanged(int previous, int index);

    IItemGenerator *m_generator = nullptr;
    int m_firstVisible = 0;
    int m_visibleCount = 0;
    // A row an arrow moved to before it could take the focus (its clip loads at
    // the next update): it takes it then. -1: none.
    int m_pendingFocus = -1;
    Node *m_selectionNode = nullptr;
    int m_scrollBehavior = 0;
    bool m_virtualizationHinted = false;
    bool m_renderSelectionFirst = true;
    bool m_momentumApplied = false;
};

} // namespace tavra
