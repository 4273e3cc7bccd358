/*
 * Lays list items out as a grid of equal tiles, filled row by row, and realises the rows in view
 * unless virtualisation is disabled. Changes to items, selection, offset or view size make the
 * layout dirty; the next Update moves the offset, picks the visible range, has the generator
 * realise it and places the items. Hit tests, jumps and key moves work from the viewport that
 * Update last recorded. Focus leads selection: a move focuses a tile's node, and
 * NotifyChildHasFocus then selects the item and may scroll to it.
 */
#include "tavra/include/TileLayout.h"

#include "tavra/include/Debug.h"
#include "tavra/include/ListAssert.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/Node.h"
#include "tavra/include/UpdateContext.h"

#include <algorithm>
#include <cmath>

template class lodrin::event<void(tavra::Node *, out_param<bool>)>;

namespace tavra {

using lodrin::fixed;

void *TileLayout::s_pvSwigType = nullptr;

namespace {

float NotBelowZero(float value)
{
    return value > 0.0f ? value : 0.0f;
}

// The offset on one axis that shows the span start..end in a view extent long:
// its start at the view's start (no further than maxOffset), its end at the
// view's end, or else the least move from offset that shows it whole.
float AlignSpan(bool toStart, bool toEnd, float start, float end, float offset, float extent, float maxOffset)
{
    // With a view 120 long at offset 0 and the span 150..200, the start rule gives 150 if
    // maxOffset allows it, while the end rule and the least move both give 200 - 120 = 80.
    if (toStart)
        return std::min(start, maxOffset);
    if (toEnd)
        return NotBelowZero(end - extent);
    if (start < offset)
        return start;
    if (end > offset + extent)
        return end - extent;
    return offset;
}

} // namespace

// What one placement pass hands each realised item.
struct TileLayout::Placement {
    Vector3F viewport;
    Vector3F offset;
    Vector3F tile;
    int rows;
    int columns;
    // Set by VisitRealizedItem once the selection node stands on the selected tile; Update hides
    // the selector if it is still false after the pass.
    bool selectionPlaced;
};

TileLayout::~TileLayout() = default;

bool TileLayout::GeneratorReady() const
{
    return m_generator && m_generator->IsInitialized();
}

// An item size of zero on an axis takes the view's whole extent there, so (0, 40) gives full-width
// rows 40 high. The result is still zero when the view has no extent.
Vector3F TileLayout::ResolveTile(const Vector3F &viewport) const
{
    Vector3F tile = m_itemSize;
    if (tile.x == 0.0f)
        tile.x = viewport.x;
    if (tile.y == 0.0f)
        tile.y = viewport.y;
    return tile;
}

// Gives at least 1, so the result is fit to divide by: a view of 350 holds 3 tiles of 100, and a
// tile wider than the view still gets one column.
int TileLayout::Columns(const Vector3F &viewport, const Vector3F &tile)
{
    if (tile.x <= 0.0f)
        return 1;
    const int columns = static_cast<int>(viewport.x / tile.x);
    return columns < 1 ? 1 : columns;
}

void TileLayout::GetContentSize(Vector3F &out, const Vector3F &viewport)
{
    const Vector3F tile = ResolveTile(viewport);
    const int n = m_generator ? m_generator->GetCount() : 0;
    if (n == 0 || tile.x == 0.0f || tile.y == 0.0f) {
        out = Vector3F();
        return;
    }
    const int columns = Columns(viewport, tile);
    // Rounds up so that a part-filled last row counts: 10 items in 4 columns give (10 + 3) / 4 = 3
    // rows.
    const int rows = (n + columns - 1) / columns;
    out = Vector3F(static_cast<float>(columns) * tile.x, static_cast<float>(rows) * tile.y, 0.0f);
}

// Finds the furthest offset on each axis. The content's end normally stops at the view's end; with
// m_allowScrollToEnd it goes on until one size is left, so content 1000 high in a view of 300 with
// size 100 stops at 900 instead of 700.
void TileLayout::MaxOffsets(const Vector3F &viewport, const Vector3F &size, float &maxX, float &maxY)
{
    Vector3F content;
    GetContentSize(content, viewport);
    maxX = NotBelowZero(content.x - (m_allowScrollToEnd ? size.x : viewport.x));
    maxY = NotBelowZero(content.y - (m_allowScrollToEnd ? size.y : viewport.y));
}

// The offset moves the content the way the layout scrolls: a larger x shows
// later columns, a larger y later rows, so placement, hit tests and jumps all
// read one content position.
Vector3F TileLayout::GetTilePosition(int index, const Vector3F &tile, int columns) const
{
    // Index 7 in 3 columns is row 2, column 1; with tiles of 100 by 50 and a vertical offset of 30
    // it lands at (100, -70), as y points up. The unsigned arithmetic needs an index of at least
    // 0.
    const unsigned row = static_cast<unsigned>(index) / static_cast<unsigned>(columns);
    const unsigned column = static_cast<unsigned>(index) % static_cast<unsigned>(columns);
    return Vector3F(static_cast<float>(column) * tile.x - m_scrollOffset.x,
                    m_scrollOffset.y - static_cast<float>(row) * tile.y, m_scrollOffset.z);
}

void TileLayout::SetAllowScrollToEnd(bool allow)
{
    m_allowScrollToEnd = allow;
    Invalidate();
}

// Stops a running return too, so that the spring does not pull the new offset towards an older
// target. The clamped branch sets x and y and leaves z as it was.
void TileLayout::SetScrollOffset(const Vector3F &offset)
{
    if (m_disableScrollClamping) {
        m_scrollOffset = offset;
    } else {
        float maxX = 0.0f, maxY = 0.0f;
        MaxOffsets(m_lastViewport, ResolveTile(m_lastViewport), maxX, maxY);
        m_scrollOffset.x = std::clamp(offset.x, 0.0f, maxX);
        m_scrollOffset.y = std::clamp(offset.y, 0.0f, maxY);
    }
    m_motion.StopReturns();
    Invalidate();
}

void TileLayout::ApplyScrollDelta(const Vector3F &delta)
{
    Vector3F offset = m_scrollOffset;
    offset += delta;
    SetScrollOffset(offset);
}

void TileLayout::ApplyMomentum(const Vector3F &velocity)
{
    m_motion.Momentum() += velocity;
    m_momentumApplied = true;
    Invalidate();
}

// Dropping the flag that ApplyMomentum set means that motion cut short here raises no
// onMomentumFinish.
void TileLayout::ClearMomentum()
{
    m_motion.Clear();
    m_momentumApplied = false;
    Invalidate();
}

void TileLayout::SetScrollBehavior(int behavior)
{
    m_scrollBehavior = behavior;
    Invalidate();
}

lodrin::SwigScriptObject TileLayout::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

void TileLayout::JumpToFirstVisible()
{
    if (m_visibleCount != 0)
        SelectIndexByFocus(m_firstVisible);
}

// A handler that sets handled takes over showing the node. The node is tested again after the
// event because a handler may have cleared it.
void TileLayout::ShowSelector()
{
    if (!m_selectionNode)
        return;
    bool handled = false;
    ExtendShowSelector.invoke(m_selectionNode, out_param<bool>(&handled));
    if (!handled && m_selectionNode)
        m_selectionNode->SetVisible(true);
}

// Returns early for a node already hidden, so that repeated calls from Update do not raise the
// event again.
void TileLayout::HideSelector()
{
    if (!m_selectionNode || !m_selectionNode->GetVisible())
        return;
    bool handled = false;
    ExtendHideSelector.invoke(m_selectionNode, out_param<bool>(&handled));
    if (!handled && m_selectionNode)
        m_selectionNode->SetVisible(false);
}

// Takes the node out of its former parent before hosting it, so that it does not stand under two.
// Without a host the hosting waits until Initialize calls this again.
void TileLayout::SetSelectionNode(Node *node)
{
    m_selectionNode = node;
    if (node && m_host && node->GetParent() != m_host->GetHostObject()) {
        if (Asset *parent = node->GetParent())
            parent->Detach(node);
        m_host->HostItem(node);
    }
    Invalidate();
    if (!m_generator || m_generator->GetSelectedIndex() == -1) {
        HideSelector();
    } else {
        ShowSelector();
        Invalidate();
    }
}

// Rounds the first row down and the end row, which is exclusive, up. With 3 columns, tiles 50
// high, an offset of 120 and a region of 200, rows 2 to 6 show: first is 6 and count 15, or 11
// when n is 17. The tile height must not be zero.
void TileLayout::GetVisibleRange(const Vector3F &origin, const Vector3F &region, const Vector3F &offset, int,
                                 int columns, const Vector3F &tile, int n, int &first, int &count)
{
    const float top = origin.y + offset.y;
    const int firstRow = static_cast<int>(std::floor(top / tile.y));
    const int lastRow = static_cast<int>(std::ceil((top + region.y) / tile.y));
    first = columns * firstRow;
    if (first < 0)
        first = 0;
    if (first >= n || lastRow < 0) {
        first = 0;
        count = 0;
        return;
    }
    // Rows above the content are not counted: a first row of -2 and an end of 3 give three rows,
    // not five.
    int visibleRows = lastRow - std::max(firstRow, 0);
    if (visibleRows == 0)
        visibleRows = 1;
    count = std::min(columns * visibleRows, n - first);
}

void TileLayout::RealizeVisibleItems(int first, int count, const Vector3F &, const Vector3F &, const Vector3F &, int,
                                     int)
{
    m_generator->RealizeItems(first, count);
}

void TileLayout::ArrangeItem(int index, Node *node, const Vector3F &viewport, const Vector3F &offset,
                             const Vector3F &tile, int rows, int columns, bool immediate)
{
    const Vector3F position = GetTilePosition(index, tile, columns);
    PositionItem(index, node, viewport, offset, tile, rows, columns, position, immediate);
}

void TileLayout::PositionItem(int, Node *node, const Vector3F &, const Vector3F &, const Vector3F &, int, int,
                              const Vector3F &position, bool)
{
    if (!node)
        return;
    node->GetPosition().Set(Vector3(fixed::FromFloat(position.x), fixed::FromFloat(position.y),
                                    fixed::FromFloat(position.z)));
}

// The generator calls this during Update's pass, with user pointing at Update's Placement. The
// selection node goes to the same tile position as the selected item, so it follows that item as
// the list scrolls.
void TileLayout::VisitRealizedItem(int index, IListItem *item, bool flag, void *user)
{
    Placement *placement = static_cast<Placement *>(user);
    Node *node = item ? item->GetNode() : nullptr;
    if (!placement || !node)
        return;
    ArrangeItem(index, node, placement->viewport, placement->offset, placement->tile, placement->rows,
                placement->columns, flag);
    if (m_selectionNode && index == m_generator->GetSelectedIndex()) {
        m_selectionNode->SetVisible(true);
        ArrangeItem(index, m_selectionNode, placement->viewport, placement->offset, placement->tile,
                    placement->rows, placement->columns, false);
        placement->selectionPlaced = true;
    }
}

bool TileLayout::Update()
{
    const Vector3F viewport = m_host ? m_host->GetViewport() : Vector3F();
    if (!(viewport == m_lastViewport))
        m_dirty = true;
    m_lastViewport = viewport;
    if (!m_dirty) {
        // A delay hint can outlast the motion when a later pass returned before the motion block
        // or skipped it; the first idle update lifts it.
        if (m_virtualizationHinted) {
            m_virtualizationHinted = false;
            if (m_generator)
                m_generator->HintEnableVirtualization();
        }
        return false;
    }
    // Cleared before the pass begins, so that an Invalidate made during it, as by motion still
    // under way, asks for another pass instead of being wiped out.
    m_dirty = false;
    if (!GeneratorReady())
        return false;
    const int n = m_generator->GetCount();
    if (n == 0) {
        HideSelector();
        return false;
    }
    const Vector3F tile = ResolveTile(viewport);
    if (tile.x == 0.0f || tile.y == 0.0f)
        return false;
    const int columns = Columns(viewport, tile);
    const int rows = (n + columns - 1) / columns;

    if (m_motion.IsEnabled()) {
        float maxX = 0.0f, maxY = 0.0f;
        MaxOffsets(viewport, m_itemSize, maxX, maxY);
        // An offset past either end starts a return to the nearer limit, but an axis already
        // returning keeps its target, which may come from JumpToIndex.
        if (!m_motion.IsReturningX() && (m_scrollOffset.x < 0.0f || m_scrollOffset.x > maxX))
            m_motion.StartReturnX(m_scrollOffset.x < 0.0f ? 0.0f : maxX);
        if (!m_motion.IsReturningY() && (m_scrollOffset.y < 0.0f || m_scrollOffset.y > maxY))
            m_motion.StartReturnY(m_scrollOffset.y < 0.0f ? 0.0f : maxY);
        // Steers the momentum of one axis towards its target. True means the axis is to land,
        // which happens after Advance has moved the offset.
        auto spring = [this](float target, float offset, float &momentum) {
            const float d = target - offset;
            momentum += m_motion.Pull(d);
            momentum = m_motion.Limit(momentum);
            // The comparison of sums catches steps lost to float precision: near 100000
            // neighbouring floats are about 0.0078 apart, so a step under half of that leaves the
            // offset unchanged and the return could go on without end.
            if (m_motion.IsWithinDampenDistance(d)) {
                // Too close for the next step to move the offset: land.
                if (ScrollMotion::AtRest(momentum) &&
                    (ScrollMotion::AtRest(d) || offset + momentum * m_motion.GetDampenFactor() * 0.01f == offset)) {
                    momentum = d;
                    return true;
                }
                momentum = m_motion.Dampen(momentum);
            }
            return false;
        };
        Vector3F &momentum = m_motion.Momentum();
        const Vector3F &target = m_motion.GetReturnTarget();
        const bool landX = m_motion.IsReturningX() && spring(target.x, m_scrollOffset.x, momentum.x);
        const bool landY = m_motion.IsReturningY() && spring(target.y, m_scrollOffset.y, momentum.y);
        m_motion.Advance(m_scrollOffset);
        if (landX)
            m_motion.LandX(m_scrollOffset);
        if (landY)
            m_motion.LandY(m_scrollOffset);
        m_motion.Settle(m_scrollOffset);
        if (m_motion.IsMoving()) {
            Invalidate();
            if (!m_virtualizationHinted) {
                m_virtualizationHinted = true;
                m_generator->HintDelayVirtualization();
            }
        } else {
            if (m_momentumApplied) {
                // Cleared before the event, so that a handler which applies new momentum keeps the
                // flag it sets.
                m_momentumApplied = false;
                onMomentumFinish.invoke();
            }
            if (m_virtualizationHinted) {
                m_virtualizationHinted = false;
                m_generator->HintEnableVirtualization();
            }
        }
    }

    Vector3F origin, region = viewport;
    GetRealizedViewport(origin, region);
    // With virtualisation disabled the whole list counts as visible, so LastVisible gives n - 1
    // even for tiles outside the view.
    if (m_disableVirtualization) {
        m_firstVisible = 0;
        m_visibleCount = n;
    } else {
        GetVisibleRange(origin, region, m_scrollOffset, rows, columns, tile, n, m_firstVisible, m_visibleCount);
        // With first 6 and count 15, items 0 to 5 and 21 onwards are virtualised. The test keeps
        // -1 from being passed when the range starts at the first item.
        if (m_firstVisible > 0)
            m_generator->VirtualizeItemsUpTo(m_firstVisible - 1);
        m_generator->VirtualizeItemsFrom(m_firstVisible + m_visibleCount);
    }
    RealizeVisibleItems(m_firstVisible, m_visibleCount, viewport, m_scrollOffset, tile, rows, columns);

    Placement placement{viewport, m_scrollOffset, tile, rows, columns, false};
    m_generator->ForEachRealizedItem(this, &placement);
    if (!placement.selectionPlaced)
        HideSelector();
    return true;
}

void TileLayout::UpdateChildren(UpdateContext &context)
{
    struct Updater : IRealizedItemVisitor {
        explicit Updater(UpdateContext &context) : context(context) {}
        void VisitRealizedItem(int, IListItem *item, bool, void *) override
        {
            if (Node *node = item ? item->GetNode() : nullptr)
                node->Update(context);
        }
        UpdateContext &context;
    } updater(context);
    if (m_renderSelectionFirst && m_selectionNode)
        m_selectionNode->Update(context);
    if (GeneratorReady())
        m_generator->ForEachRealizedItemReverse(&updater, nullptr);
    if (!m_renderSelectionFirst && m_selectionNode)
        m_selectionNode->Update(context);
    // Runs after the items' update, which gives a clip that was not loaded at the key press time
    // to load. Cleared first, so a failed attempt is not repeated.
    if (m_pendingFocus >= 0) {
        const int index = m_pendingFocus;
        m_pendingFocus = -1;
        SelectIndexByFocus(index);
    }
}

void TileLayout::OnChanged(int, int)
{
    Invalidate();
}

void TileLayout::OnMoved(int, int, int)
{
    Invalidate();
    if (m_generator)
        m_generator->Reset();
    Invalidate();
}

void TileLayout::OnReset()
{
    if (m_generator)
        m_generator->Reset();
    Invalidate();
}

void TileLayout::OnSelectedIndexChanged(int, int index)
{
    if (index >= 0) {
        ShowSelector();
        Invalidate();
    } else {
        HideSelector();
    }
    Invalidate();
}

// Each connection made here has its Disconnect in Finalize, so a new one must be added to both.
void TileLayout::Initialize(IItemGenerator *generator, IItemHost *host)
{
    BeginInitialize(generator, host);
    m_generator = generator;
    if (m_generator) {
        m_generator->ItemsAdded.Connect(this, &TileLayout::OnChanged);
        m_generator->ItemsRemoved.Connect(this, &TileLayout::OnChanged);
        m_generator->ItemsReplaced.Connect(this, &TileLayout::OnChanged);
        m_generator->ItemsMoved.Connect(this, &TileLayout::OnMoved);
        m_generator->CollectionReset.Connect(this, &TileLayout::OnReset);
        m_generator->SelectedIndexChanged.Connect(this, &TileLayout::OnSelectedIndexChanged);
    }
    Invalidate();
    if (m_selectionNode)
        SetSelectionNode(m_selectionNode);
    m_initialized = true;
}

// Handlers are disconnected before the generator is reset, so nothing the reset raises comes back
// to this layout. The selection node is unhosted while m_host is still set; the pointers are
// dropped last.
void TileLayout::Finalize()
{
    TAVRA_ASSERT_AS(m_initialized, "m_Initialized");
    if (m_generator) {
        m_generator->ItemsAdded.Disconnect(this, &TileLayout::OnChanged);
        m_generator->ItemsRemoved.Disconnect(this, &TileLayout::OnChanged);
        m_generator->ItemsReplaced.Disconnect(this, &TileLayout::OnChanged);
        m_generator->ItemsMoved.Disconnect(this, &TileLayout::OnMoved);
        m_generator->CollectionReset.Disconnect(this, &TileLayout::OnReset);
        m_generator->SelectedIndexChanged.Disconnect(this, &TileLayout::OnSelectedIndexChanged);
        m_generator->Reset();
    }
    Invalidate();
    if (m_virtualizationHinted) {
        m_virtualizationHinted = false;
        if (m_generator)
            m_generator->HintEnableVirtualization();
    }
    // The view would delete its children with itself; the selection node is not its to delete.
    if (m_selectionNode && m_host && m_selectionNode->GetParent() == m_host->GetHostObject())
        m_host->UnhostItem(m_selectionNode);
    m_generator = nullptr;
    m_host = nullptr;
    m_initialized = false;
}

// Points inside the view have y of 0 or less. With 3 columns, tiles of 100 by 50 and a vertical
// offset of 120, the point (150, -40) is content (150, 160), so row 3, column 1, index 10. A miss
// gives -1.
int TileLayout::GetIndexAtPoint(float x, float y)
{
    const float down = -y;
    const Vector3F &viewport = m_lastViewport;
    if (x < 0.0f || x > viewport.x || down < 0.0f || down > viewport.y)
        return -1;
    if (!GeneratorReady())
        return -1;
    const int n = m_generator->GetCount();
    const Vector3F tile = ResolveTile(viewport);
    if (n == 0 || tile.x == 0.0f || tile.y == 0.0f)
        return -1;
    const int columns = Columns(viewport, tile);
    const float contentX = m_scrollOffset.x + x;
    const float contentY = m_scrollOffset.y + down;
    // Tested before the casts, which cut towards zero: -0.5 would otherwise count as the first row
    // or column.
    if (contentX < 0.0f || contentY < 0.0f)
        return -1;
    const int column = static_cast<int>(contentX / tile.x);
    const int row = static_cast<int>(contentY / tile.y);
    // Keeps the spare space right of the last column from hitting the next row: with 3 columns,
    // column 3 of row 0 would give index 3.
    if (column >= columns)
        return -1;
    const int index = column + columns * row;
    return index >= 0 && index < n ? index : -1;
}

// An animated jump hands its target to m_motion for Update to approach; a direct one goes through
// SetScrollOffset and is clamped there unless clamping is disabled.
void TileLayout::JumpToIndex(int index, int alignment, int options)
{
    if (!GeneratorReady())
        return;
    const int n = m_generator->GetCount();
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(n))
        return;
    const Vector3F &viewport = m_lastViewport;
    const Vector3F tile = ResolveTile(viewport);
    const int columns = Columns(viewport, tile);
    const float left = static_cast<float>(index % columns) * tile.x;
    const float right = left + tile.x;
    const float top = static_cast<float>(index / columns) * tile.y;
    const float bottom = top + tile.y;
    float maxX = 0.0f, maxY = 0.0f;
    MaxOffsets(viewport, m_itemSize, maxX, maxY);
    Vector3F target = m_scrollOffset;
    if (viewport.x > 0.0f) {
        const int horizontal = alignment & ListAlignment::kHorizontalMask;
        target.x = AlignSpan(horizontal == ListAlignment::Left, horizontal == ListAlignment::Right, left, right,
                             m_scrollOffset.x, viewport.x, maxX);
    }
    if (viewport.y > 0.0f) {
        const int vertical = alignment & ListAlignment::kVerticalMask;
        target.y = AlignSpan(vertical == ListAlignment::Top, vertical == ListAlignment::Bottom, top, bottom,
                             m_scrollOffset.y, viewport.y, maxY);
    }
    if (options & ListAlignmentOptions::Animate) {
        m_motion.StartReturns(target);
        Invalidate();
    } else {
        // Momentum left over would carry the list on past the target at the next update.
        ClearMomentum();
        SetScrollOffset(target);
    }
}

// Realises the item first, since a tile outside the view may have no node to focus. An item that
// already has the focus is selected directly; otherwise the selection follows when the focus
// change reaches NotifyChildHasFocus.
bool TileLayout::SelectIndexByFocus(int index)
{
    if (!GeneratorReady() || index < 0 || index >= m_generator->GetCount())
        return false;
    IListItem *item = m_generator->RealizeItem(index, nullptr);
    Node *node = item ? item->GetNode() : nullptr;
    if (!node)
        return false;
    if (node->HasFocus()) {
        m_generator->SelectIndex(index);
        return true;
    }
    return node->Focus(FocusMovedDirection::None);
}

int TileLayout::LastVisible() const
{
    return m_visibleCount > 0 ? m_firstVisible + m_visibleCount - 1 : -1;
}

bool TileLayout::AcceptsFocus()
{
    return GeneratorReady() && m_generator->GetCount() != 0;
}

// The direction is that of the move, so Up or Left enters at the last visible tile and Down or
// Right at the first. Index 0 serves while no range is known.
bool TileLayout::AcceptFocus(FocusMovedDirection::Value direction)
{
    if (!AcceptsFocus())
        return false;
    switch (direction) {
    case FocusMovedDirection::None: {
        const int selected = m_generator->GetSelectedIndex();
        return SelectIndexByFocus(selected >= 0 ? selected : 0);
    }
    case FocusMovedDirection::Up:
    case FocusMovedDirection::Left:
        return SelectIndexByFocus(m_visibleCount > 0 ? LastVisible() : 0);
    case FocusMovedDirection::Down:
    case FocusMovedDirection::Right:
        return SelectIndexByFocus(m_visibleCount > 0 ? m_firstVisible : 0);
    }
    return false;
}

void TileLayout::NotifyChildHasFocus(SceneGraphObject *child)
{
    if (!child || !GeneratorReady())
        return;
    if (!m_generator->SelectObject(child) || !m_bringSelectedIntoView)
        return;
    const int selected = m_generator->GetSelectedIndex();
    if (selected >= 0)
        JumpToIndex(selected, ListAlignment::ClosestVertical, ListAlignmentOptions::Animate);
}

bool TileLayout::ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key)
{
    if (event != KeyboardEvent::Down || !m_host || !GeneratorReady())
        return false;
    const int n = m_generator->GetCount();
    const int s = m_generator->GetSelectedIndex();
    enum { None, Left, Up, Right, Down } move = None;
    switch (key.Code) {
    case 37: move = Left; break;
    case 38: move = Up; break;
    case 39: move = Right; break;
    case 40: move = Down; break;
    case 230: move = m_scrollBehavior == ScrollBehavior::Normal ? Left : None; break;
    case 228: move = m_scrollBehavior == ScrollBehavior::Normal ? Up : None; break;
    case 231: move = m_scrollBehavior == ScrollBehavior::Normal ? Right : None; break;
    case 229: move = m_scrollBehavior == ScrollBehavior::Normal ? Down : None; break;
    default: break;
    }
    if (move == None)
        return false;
    const Vector3F tile = ResolveTile(m_lastViewport);
    const int columns = Columns(m_lastViewport, tile);
    auto target = [&](int index) {
        if (index < 0 || index >= n)
            return false;
        if (SelectIndexByFocus(index))
            return true;
        // A row that came in just now cannot take the focus before its clip has
        // loaded: it takes it at the next update, and the key stays in the list.
        IListItem *item = m_generator->GetItem(index);
        Node *node = item ? item->GetNode() : nullptr;
        if (!node || node->IsLoaded())
            return false;
        // UpdateChildren takes this up and clears it; another key press before then may replace
        // it.
        m_pendingFocus = index;
        Invalidate();
        return true;
    };
    if (m_scrollBehavior == ScrollBehavior::Normal) {
        if (s < 0) {
            if (move == Up)
                return m_visibleCount > 0 && SelectIndexByFocus(LastVisible());
            return m_visibleCount > 0 && SelectIndexByFocus(m_firstVisible);
        }
        // Right at a line's end goes on to the next line's first tile, as reading
        // does; Down onto a shorter last line takes its last tile, the one nearest
        // below. A list of one column leaves both to the controls beside it.
        const bool lineBelow = s / columns < (n - 1) / columns;
        // With 10 items in 4 columns, Down from 6 aims at 10, which is cut to 9; from 9 it aims at
        // 13, which target rejects, so the key is not used here. Up from the first row fails on
        // its negative index.
        switch (move) {
        case Left: return s % columns != 0 && target(s - 1);
        case Right: return columns > 1 && target(s + 1);
        case Up: return target(s - columns);
        case Down: return target(lineBelow ? std::min(s + columns, n - 1) : s + columns);
        default: return false;
        }
    }
    // Walks the items in index order with Up and Down, whatever the column count, and does not use
    // Left and Right.
    if (m_scrollBehavior == ScrollBehavior::Snake) {
        if (move == Left || move == Right)
            return false;
        if (s < 0) {
            if (move == Up)
                return m_visibleCount > 0 && SelectIndexByFocus(LastVisible());
            return m_visibleCount > 0 && SelectIndexByFocus(m_firstVisible);
        }
        return target(move == Up ? s - 1 : s + 1);
    }
    return false;
}

} // namespace tavra
