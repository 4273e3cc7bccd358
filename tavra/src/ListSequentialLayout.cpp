/*
 * Lays out a vertical list that scrolls, realizing items only around the viewport unless
 * virtualization is off. Offsets grow downward in content space: m_headOffset is the top of the
 * window's first item, m_realizedExtent the summed height from head to tail, and m_scrollOffset
 * the content position at the viewport's top. Input, focus and generator signals change these or
 * the motion and call Invalidate; Update then moves the offset, fits the window, places the nodes
 * and drives the spring. Measuring an item needs ResolveSizes first.
 */
#include "tavra/include/SequentialLayout.h"

#include "tavra/include/Debug.h"
#include "tavra/include/ListAssert.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/Node.h"
#include "tavra/include/UpdateContext.h"

#include <algorithm>

namespace tavra {

using lodrin::fixed;

void *SequentialLayout::s_pvSwigType = nullptr;

namespace {

void SetNodeY(Node *node, float y)
{
    Vector3 position = node->GetPosition().GetRef();
    position.y = fixed::FromFloat(y);
    node->GetPosition().Set(position);
}

} // namespace

bool SequentialLayout::GeneratorReady() const
{
    return m_generator && m_generator->IsInitialized();
}

void SequentialLayout::SetAllowScrollToEnd(bool allow)
{
    if (allow == m_allowScrollToEnd)
        return;
    m_allowScrollToEnd = allow;
    Invalidate();
}

void SequentialLayout::ApplyScrollDelta(const Vector3F &delta)
{
    StopGlideToSelection();
    m_scrollOffset += delta;
    Invalidate();
}

// A finger that drags or flings takes over from a glide that brings a newly
// selected item into view: left running, the glide pulls against the finger and
// swallows the fling. A spring at an end is left alone (Update starts it again
// while the content is past the end anyway).
void SequentialLayout::StopGlideToSelection()
{
    if (!m_glideToSelection)
        return;
    m_glideToSelection = false;
    m_motion.CancelReturnY();
}

void SequentialLayout::SetScrollOffset(const Vector3F &offset)
{
    m_scrollOffset = offset;
    Invalidate();
}

void SequentialLayout::ApplyMomentum(const Vector3F &velocity)
{
    StopGlideToSelection();
    m_motion.Momentum() += velocity;
    Invalidate();
}

void SequentialLayout::ClearMomentum()
{
    m_motion.Clear();
    m_glideToSelection = false;
    Invalidate();
}

void SequentialLayout::SetHeaderSize(const Vector3F &size)
{
    m_headerSize = size;
    Invalidate();
}

lodrin::SwigScriptObject SequentialLayout::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

// A size of 0 on an axis means the viewport's: item size (0, 80) in a viewport of (480, 800)
// becomes (480, 80). The sizes as set are left alone, so a later resize resolves them afresh.
void SequentialLayout::ResolveSizes(const Vector3F &viewport)
{
    m_resolvedItemSize = m_itemSize;
    m_resolvedHeaderSize = m_headerSize;
    for (Vector3F *size : {&m_resolvedItemSize, &m_resolvedHeaderSize}) {
        if (size->x == 0.0f)
            size->x = viewport.x;
        if (size->y == 0.0f)
            size->y = viewport.y;
    }
}

float SequentialLayout::Height(int realizedIndex)
{
    return m_generator->GetRealizedItemSize(realizedIndex, m_lastViewport, m_resolvedItemSize, m_resolvedHeaderSize).y;
}

bool SequentialLayout::ExtendTail()
{
    if (!m_generator->MoveNextTail())
        return false;
    m_realizedExtent += Height(m_generator->GetTailIndex());
    return true;
}

// The new item goes above, so the head offset falls as the extent grows and the bottom stays put:
// head 0 and extent 300 with an item 50 high become -50 and 350.
bool SequentialLayout::ExtendHead()
{
    if (!m_generator->MovePreviousHead())
        return false;
    const float height = Height(m_generator->GetHeadIndex());
    m_headOffset -= height;
    m_realizedExtent += height;
    return true;
}

// Largest scroll offset, valid once the tail is the last item. Head 0, extent 1000 and viewport
// 400 give 600; with scrolling to the end allowed and a last item 80 high it is 920, which puts
// that item at the top.
float SequentialLayout::EndLimit(const Vector3F &viewport, int lastIndex)
{
    const float end = m_headOffset + m_realizedExtent - (m_allowScrollToEnd ? Height(lastIndex) : viewport.y);
    return end > 0.0f ? end : 0.0f;
}

// Clears the glide mark, so a return counts as a spring at an end unless the caller sets the mark
// afterwards.
void SequentialLayout::StartElasticReturn(float target)
{
    m_motion.StartReturnY(target);
    m_glideToSelection = false;
}

bool SequentialLayout::Update()
{
    const Vector3F viewport = m_host ? m_host->GetViewport() : Vector3F();
    if (!(viewport == m_lastViewport))
        m_dirty = true;
    m_lastViewport = viewport;
    if (!m_dirty)
        return false;
    // Cleared before the work, since the pass itself may ask for another; clearing it at the end
    // would stop a moving list.
    m_dirty = false;
    if (!m_generator || m_generator->GetCount() == 0)
        return false;

    if (m_motion.IsScrolling()) {
        m_motion.Advance(m_scrollOffset);
        m_motion.Settle(m_scrollOffset);
        if (m_motion.IsMoving())
            Invalidate();
    }

    ResolveSizes(viewport);
    Vector3F origin, realized = viewport;
    GetRealizedViewport(origin, realized);

    // With nothing realized the window starts over from item 0, whose top becomes the origin of
    // content space.
    if (m_generator->GetRealizedItemCount() == 0) {
        m_generator->SetStartIndex(0);
        if (m_generator->GetRealizedItemCount() > 0)
            Height(0);
        m_headOffset = 0.0f;
        m_sizesChanged = true;
    }
    // Summed afresh because items may have come or gone; m_headOffset is kept, so the head keeps
    // its place.
    if (m_sizesChanged) {
        m_sizesChanged = false;
        m_realizedExtent = 0.0f;
        if (m_generator->GetRealizedItemCount() > 0)
            for (int i = m_generator->GetHeadIndex(); i <= m_generator->GetTailIndex(); ++i)
                m_realizedExtent += Height(i);
    }

    if (m_disableVirtualization) {
        while (ExtendTail()) {
        }
        while (ExtendHead()) {
        }
    } else {
        const float top = m_scrollOffset.y;
        const float bottom = top + viewport.y;
        // Extends first, then trims. With offset 100 and viewport 400 the window must span 100 to
        // 500, so a tail ending at 480 takes at least one more item.
        while (m_headOffset + m_realizedExtent < bottom && ExtendTail()) {
        }
        while (m_headOffset > top && ExtendHead()) {
        }
        while (m_generator->GetRealizedItemCount() > 0) {
            const float height = Height(m_generator->GetHeadIndex());
            // An item ending exactly at the top edge stays. If the generator refuses to move, the
            // loop ends with offset and extent untouched, so they still match the window.
            if (!(m_headOffset + height < top) || !m_generator->MoveNextHead())
                break;
            m_headOffset += height;
            m_realizedExtent -= height;
        }
        while (m_generator->GetRealizedItemCount() > 0) {
            const float height = Height(m_generator->GetTailIndex());
            if (!(m_headOffset + m_realizedExtent - height > bottom) || !m_generator->MovePreviousTail())
                break;
            m_realizedExtent -= height;
        }
    }

    const int realizedCount = m_generator->GetRealizedItemCount();
    if (!m_motion.IsEnabled() && !m_disableScrollClamping && realizedCount > 0) {
        if (!m_generator->HasNextTail()) {
            const float end = EndLimit(viewport, realizedCount - 1);
            if (m_scrollOffset.y > end) {
                m_scrollOffset.y = end;
                // The window was fitted to the old offset, so another pass is needed to fit it to
                // this one.
                Invalidate();
            }
        } else if (!m_generator->HasPreviousHead() && m_scrollOffset.y < m_headOffset) {
            m_scrollOffset.y = m_headOffset;
            Invalidate();
        }
    }

    if (realizedCount > 0) {
        const int head = m_generator->GetHeadIndex();
        // c runs down from the viewport's top while node y points up, hence the sign: head 50 with
        // scroll offset 100 gives c -50 and y 50, above the top edge.
        float c = m_headOffset - m_scrollOffset.y;
        // Runs to the realized count, not to the tail, so realized items beyond the window are
        // placed too; the second loop does the same above the head.
        for (int i = head; i < realizedCount; ++i) {
            IListItem *item = m_generator->GetItem(i);
            Node *node = item ? item->GetNode() : nullptr;
            TAVRA_ASSERT_AS(node != nullptr, "pNode != NULL");
            if (node)
                SetNodeY(node, -c);
            c += Height(i);
        }
        c = m_headOffset - m_scrollOffset.y;
        for (int i = head - 1; i >= 0; --i) {
            c -= Height(i);
            IListItem *item = m_generator->GetItem(i);
            Node *node = item ? item->GetNode() : nullptr;
            TAVRA_ASSERT_AS(node != nullptr, "pNode != NULL");
            if (node)
                SetNodeY(node, -c);
        }
    }

    if (!m_motion.IsEnabled())
        return true;

    // Being past the end is only known once the last item is realized; until then there is more
    // content to scroll into.
    if (!m_motion.IsReturningY() && realizedCount > 0 && !m_generator->HasNextTail()) {
        const float end = EndLimit(viewport, m_generator->GetTailIndex());
        if (m_scrollOffset.y > end)
            StartElasticReturn(end);
    }
    if (!m_motion.IsReturningY() && m_scrollOffset.y < m_headOffset && !m_generator->HasPreviousHead())
        StartElasticReturn(m_headOffset);
    // One spring step: the pull towards the target is added, damping applies near it, and the
    // limit comes last so that it bounds the result. The offset isn't moved here; the next pass
    // does that through Advance.
    if (m_motion.IsReturningY()) {
        const float d = m_motion.GetReturnTarget().y - m_scrollOffset.y;
        float momentum = m_motion.GetMomentum().y + m_motion.Pull(d);
        if (m_motion.IsWithinDampenDistance(d))
            momentum = m_motion.Dampen(momentum);
        momentum = m_motion.Limit(momentum);
        // Close enough, or too close for the next step to move the offset at all.
        if (ScrollMotion::AtRest(momentum) &&
            (ScrollMotion::AtRest(d) || m_scrollOffset.y + momentum == m_scrollOffset.y)) {
            // Also reached when adding the momentum changes nothing: floats near 1,000,000 lie
            // 0.0625 apart, so 0.01 is lost and the list would ask for passes without end.
            m_motion.LandY(m_scrollOffset);
            Invalidate();
        } else {
            m_motion.Momentum().y = momentum;
        }
    }
    if (m_motion.IsMoving())
        Invalidate();
    return true;
}

void SequentialLayout::UpdateChildren(UpdateContext &context)
{
    if (!GeneratorReady())
        return;
    for (int i = m_generator->GetRealizedItemCount() - 1; i >= 0; --i) {
        IListItem *item = m_generator->GetItem(i);
        if (Node *node = item ? item->GetNode() : nullptr)
            node->Update(context);
    }
}

// Added and removed items only need new sums; replaced, moved and reset collections start the
// realized items over. Each connection needs its match in Unsubscribe.
void SequentialLayout::Subscribe()
{
    m_generator->ItemsAdded.Connect(this, &SequentialLayout::OnSizesChanged);
    m_generator->ItemsRemoved.Connect(this, &SequentialLayout::OnSizesChanged);
    m_generator->ItemsReplaced.Connect(this, &SequentialLayout::OnRebuild);
    m_generator->ItemsMoved.Connect(this, &SequentialLayout::OnMoved);
    m_generator->CollectionReset.Connect(this, &SequentialLayout::OnReset);
}

void SequentialLayout::Unsubscribe()
{
    m_generator->ItemsAdded.Disconnect(this, &SequentialLayout::OnSizesChanged);
    m_generator->ItemsRemoved.Disconnect(this, &SequentialLayout::OnSizesChanged);
    m_generator->ItemsReplaced.Disconnect(this, &SequentialLayout::OnRebuild);
    m_generator->ItemsMoved.Disconnect(this, &SequentialLayout::OnMoved);
    m_generator->CollectionReset.Disconnect(this, &SequentialLayout::OnReset);
}

void SequentialLayout::OnSizesChanged(int, int)
{
    m_sizesChanged = true;
    Invalidate();
}

void SequentialLayout::OnRebuild(int, int)
{
    OnReset();
}

void SequentialLayout::OnMoved(int, int, int)
{
    OnReset();
}

// m_scrollOffset is kept: if the reset leaves nothing realized, Update starts at item 0 and
// extends down to the old position.
void SequentialLayout::OnReset()
{
    m_sizesChanged = true;
    if (m_generator)
        m_generator->Reset();
    Invalidate();
}

void SequentialLayout::Initialize(ISequentialItemGenerator *generator, IItemHost *host)
{
    BeginInitialize(generator, host);
    m_generator = generator;
    if (m_generator)
        Subscribe();
    Invalidate();
    m_initialized = true;
}

void SequentialLayout::Finalize()
{
    TAVRA_ASSERT_AS(m_initialized, "m_Initialized");
    if (m_generator) {
        // Disconnected first, so nothing the generator raises during Reset reaches this layout.
        Unsubscribe();
        m_generator->Reset();
    }
    Invalidate();
    m_generator = nullptr;
    m_host = nullptr;
    m_initialized = false;
}

void SequentialLayout::JumpToIndex(int index, int alignment, int)
{
    if (!GeneratorReady())
        return;
    // The cast turns a negative index into a huge one, so one comparison rejects both ends.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_generator->GetCount()))
        return;
    ClearMomentum();
    m_generator->SetStartIndex(index);
    ResolveSizes(m_lastViewport);
    const float height = m_generator->GetRealizedItemCount() > 0 ? Height(0) : 0.0f;
    m_realizedExtent = height;
    // The target item becomes the origin of content space, which spares measuring those before it;
    // they get negative offsets as ExtendHead reaches them.
    m_headOffset = 0.0f;
    if (m_lastViewport.y > 0.0f) {
        // An item 80 high in a viewport of 400 gives -320, so it fills 320 to 400 from the top.
        // Other alignments go to the top.
        if ((alignment & ListAlignment::kVerticalMask) == ListAlignment::Bottom)
            m_scrollOffset.y = height - m_lastViewport.y;
        else
            m_scrollOffset.y = 0.0f;
    }
    Invalidate();
}

int SequentialLayout::GetRealizedIndexAtPoint(float, float y)
{
    if (!GeneratorReady())
        return -1;
    const int count = m_generator->GetRealizedItemCount();
    if (count == 0)
        return -1;
    ResolveSizes(m_lastViewport);
    const float down = -y;
    const int head = m_generator->GetHeadIndex();
    float c = m_headOffset - m_scrollOffset.y;
    for (int i = head; i < count; ++i) {
        const float height = Height(i);
        // The upper edge belongs to the item and the lower one doesn't, so a point on a shared
        // edge finds the item below it.
        if (c <= down && down < c + height)
            return i;
        c += height;
    }
    c = m_headOffset - m_scrollOffset.y;
    for (int i = head - 1; i >= 0; --i) {
        const float height = Height(i);
        c -= height;
        if (c <= down && down < c + height)
            return i;
    }
    return -1;
}

bool SequentialLayout::AcceptsFocus()
{
    return GeneratorReady() && m_generator->GetCount() != 0;
}

bool SequentialLayout::FocusRealizedIndex(int realizedIndex)
{
    if (realizedIndex < 0 || realizedIndex >= m_generator->GetRealizedItemCount())
        return false;
    IListItem *item = m_generator->GetItem(realizedIndex);
    Node *node = item ? item->GetNode() : nullptr;
    return node && node->Focus(FocusMovedDirection::None);
}

// Passes over items that refuse focus, and realizes one more each time it runs beyond the tail,
// until the generator has no next.
bool SequentialLayout::FocusForward(int realizedIndex)
{
    Invalidate();
    ResolveSizes(m_lastViewport);
    for (int i = std::max(realizedIndex, 0);; ++i) {
        if (m_generator->GetRealizedItemCount() == 0 || i > m_generator->GetTailIndex()) {
            if (!ExtendTail())
                return false;
        }
        if (FocusRealizedIndex(i))
            return true;
    }
}

bool SequentialLayout::FocusBackward(int realizedIndex)
{
    Invalidate();
    ResolveSizes(m_lastViewport);
    for (int i = std::min(realizedIndex, m_generator->GetRealizedItemCount() - 1); i >= 0; --i)
        if (FocusRealizedIndex(i))
            return true;
    // A new head is expected at realized index 0, so that index is tried after every step.
    while (ExtendHead())
        if (FocusRealizedIndex(0))
            return true;
    return false;
}

bool SequentialLayout::AcceptFocus(FocusMovedDirection::Value direction)
{
    if (!GeneratorReady())
        return false;
    const bool any = m_generator->GetRealizedItemCount() > 0;
    switch (direction) {
    case FocusMovedDirection::None: {
        const int selected = m_generator->GetSelectedIndex();
        return FocusForward(selected >= 0 ? selected : 0);
    }
    case FocusMovedDirection::Up:
    case FocusMovedDirection::Left:
        // Moving up enters the list from below, so the search starts at the tail; moving down
        // starts at the head.
        return any && FocusBackward(m_generator->GetTailIndex());
    case FocusMovedDirection::Down:
    case FocusMovedDirection::Right:
        return any && FocusForward(m_generator->GetHeadIndex());
    }
    return false;
}

bool SequentialLayout::ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key)
{
    if (!GeneratorReady() || event != KeyboardEvent::Down || m_generator->GetRealizedItemCount() == 0)
        return false;
    const int selected = m_generator->GetSelectedIndex();
    // With realized item 0 selected this passes -1, which sends FocusBackward straight to
    // realizing items above.
    if (key.Code == 38)
        return FocusBackward(selected >= 0 ? selected - 1 : m_generator->GetTailIndex());
    if (key.Code == 40)
        return FocusForward(selected >= 0 ? selected + 1 : m_generator->GetHeadIndex());
    return false;
}

void SequentialLayout::NotifyChildHasFocus(SceneGraphObject *child)
{
    if (!child || !GeneratorReady())
        return;
    if (!m_generator->SelectObject(child) || !m_bringSelectedIntoView)
        return;
    const int selected = m_generator->GetSelectedIndex();
    if (selected < 0)
        return;
    ResolveSizes(m_lastViewport);
    const int head = m_generator->GetHeadIndex();
    float top = m_headOffset;
    if (selected >= head) {
        for (int i = head; i < selected; ++i)
            top += Height(i);
    } else {
        for (int i = selected; i < head; ++i)
            top -= Height(i);
    }
    const float bottom = top + Height(selected);
    // The top is tested first, so an item sticking out at both ends is aligned by its top.
    if (top < m_scrollOffset.y) {
        StartElasticReturn(top);
        // Set after StartElasticReturn, which clears it; the other order would leave
        // StopGlideToSelection nothing to stop.
        m_glideToSelection = true;
        Invalidate();
    } else if (bottom > m_scrollOffset.y + m_lastViewport.y) {
        // A bottom at 1030 with offset 600 and viewport 400 gives target 630, the smallest move
        // that brings the bottom into view.
        StartElasticReturn(bottom - m_lastViewport.y);
        m_glideToSelection = true;
        Invalidate();
    }
}

} // namespace tavra
