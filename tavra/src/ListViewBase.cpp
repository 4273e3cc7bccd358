/*
 * Joins a generator, which supplies the items, to a layout, which places them, and hosts the
 * items' nodes under one scene node with a clipped viewport. The view owns both parts and keeps an
 * order between them: the layout is finalised before its generator is reset or finalised, and with
 * a movie at hand the generator is initialised before the layout. Scrolling, momentum, hit tests
 * and keys are passed on to the layout. Update runs the layout before the node's own update, and
 * UpdateChildren updates the items and then closes the clip.
 */
#include "tavra/include/ListViewBase.h"

#include "tavra/include/AssetList.h"
#include "tavra/include/Camera.h"
#include "tavra/include/DisplayList.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IListLayout.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/ISequentialListLayout.h"
#include "tavra/include/Library.h"
#include "tavra/include/ListAssert.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/ObjectNamespace.h"
#include "tavra/include/Point.h"
#include "tavra/include/UpdateContext.h"

#include <cmath>
#include <new>

namespace tavra {

using lodrin::fixed;

namespace {

// The two layout interfaces name this query differently; overloading on the pointer type lets one
// template body call either.
int HitTestLayout(IListLayout *layout, float x, float y)
{
    return layout->GetIndexAtPoint(x, y);
}

int HitTestLayout(ISequentialListLayout *layout, float x, float y)
{
    return layout->GetRealizedIndexAtPoint(x, y);
}

} // namespace

template <class G, class L>
ListViewBase<G, L>::ListViewBase()
{
    m_viewport.SetAnimatable(true);
    GetPropertyList()->Add(NameHash(u"Viewport"), &m_viewport);
    AddType(u"ListViewBase");
}

// The layout goes first because its Finalize may still call the generator, as TileLayout's does to
// disconnect and reset it.
template <class G, class L>
ListViewBase<G, L>::~ListViewBase()
{
    m_focusedChild = nullptr;
    if (m_layout) {
        if (LayoutUsable())
            m_layout->Finalize();
        delete m_layout;
        m_layout = nullptr;
    }
    if (m_generator) {
        m_generator->Reset();
        if (m_generator->IsInitialized())
            m_generator->Finalize();
        delete m_generator;
        m_generator = nullptr;
    }
}

template <class G, class L>
bool ListViewBase<G, L>::LayoutUsable() const
{
    return m_layout && m_layout->IsInitialized();
}

// ---- IItemHost ----

template <class G, class L>
void ListViewBase<G, L>::HostItem(Node *node)
{
    if (!node)
        return;
    AssetList *list = ChooseList(node);
    if (!list || !list->Add(node))
        return;
    // Instance names inside one item must not clash with other items' or the movie's.
    ObjectContext context = GetContext();
    context.parent = this;
    context.nameSpace = ItemNamespace();
    node->OnAttached(context);
    OnChildAttached(node);
}

// Reuses a spare name space where it can: a reference count of 1 means that the pool alone holds
// it. Returns null if a new one cannot be allocated.
template <class G, class L>
NamespacePtr ListViewBase<G, L>::ItemNamespace()
{
    for (auto at = m_itemNamespaces.begin(); at != m_itemNamespaces.end(); ++at) {
        if ((*at)->GetRefCount() != 1)
            continue; // an item holds it
        // A name left registered by an item that has gone would hide the same
        // name of the next one: such a space is not used again.
        if (static_cast<ObjectNamespace &>(**at).GetCount() != 0) {
            // Erasing invalidates the iterator, so the search starts afresh; the pool is one
            // shorter after each erase, so the recursion ends.
            m_itemNamespaces.erase(at);
            return ItemNamespace();
        }
        return *at;
    }
    NamespacePtr made(new (std::nothrow) ObjectNamespace);
    if (made)
        m_itemNamespaces.push_back(made);
    return made;
}

// The focused child may lie deep inside the item, so its parent chain is walked upwards. This must
// precede Detach, while the chain still leads to the item.
template <class G, class L>
void ListViewBase<G, L>::UnhostItem(Node *node)
{
    if (!node)
        return;
    for (Asset *at = m_focusedChild; at && at != this; at = at->GetParent()) {
        if (at == node) {
            m_focusedChild = nullptr;
            break;
        }
    }
    Detach(node);
}

template <class G, class L>
Vector3F ListViewBase<G, L>::GetViewport()
{
    return Vector3F(m_viewport.GetRef());
}

template <class G, class L>
void ListViewBase<G, L>::RequestUpdate()
{
    if (Movie *movie = GetMovie())
        movie->RequestUpdate();
}

template <class G, class L>
CThreadDispatcher *ListViewBase<G, L>::GetDispatcher()
{
    Movie *movie = GetMovie();
    return movie ? movie->GetDispatcher() : nullptr;
}

// ---- list operations ----

template <class G, class L>
bool ListViewBase<G, L>::FocusItems()
{
    if (!IsDetaching() && LayoutUsable() && m_layout->AcceptsFocus())
        return m_layout->AcceptFocus(FocusMovedDirection::None);
    return false;
}

template <class G, class L>
void ListViewBase<G, L>::ForceLayout()
{
    if (LayoutUsable())
        m_layout->Update();
}

// A request that the layout does not support asserts and changes nothing. GetMomentum and
// ClearMomentum are lenient instead: they return a default value or do nothing, without an
// assertion.
template <class G, class L>
void ListViewBase<G, L>::ApplyScrollDelta(const Vector3F &delta)
{
    if (LayoutUsable() && m_layout->SupportsRelativeScrolling())
        m_layout->ApplyScrollDelta(delta);
    else
        TAVRA_ASSERT(false);
}

template <class G, class L>
void ListViewBase<G, L>::ApplyMomentum(const Vector3F &velocity)
{
    if (LayoutUsable() && m_layout->SupportsMomentum())
        m_layout->ApplyMomentum(velocity);
    else
        TAVRA_ASSERT(false);
}

template <class G, class L>
Vector3F ListViewBase<G, L>::GetMomentum()
{
    if (LayoutUsable() && m_layout->SupportsMomentum())
        return m_layout->GetMomentum();
    return Vector3F();
}

template <class G, class L>
void ListViewBase<G, L>::ClearMomentum()
{
    if (LayoutUsable() && m_layout->SupportsMomentum())
        m_layout->ClearMomentum();
}

template <class G, class L>
void ListViewBase<G, L>::EnableMomentum()
{
    if (LayoutUsable() && m_layout->SupportsMomentum())
        m_layout->EnableMomentum();
    else
        TAVRA_ASSERT(false);
}

template <class G, class L>
void ListViewBase<G, L>::DisableMomentum()
{
    if (LayoutUsable() && m_layout->SupportsMomentum())
        m_layout->DisableMomentum();
    else
        TAVRA_ASSERT(false);
}

template <class G, class L>
bool ListViewBase<G, L>::IsScrolling()
{
    return LayoutUsable() && m_layout->IsScrolling();
}

template <class G, class L>
float ListViewBase<G, L>::GetVerticalScrollOffset()
{
    if (LayoutUsable() && m_layout->SupportsAbsoluteScrolling())
        return m_layout->GetScrollOffset().y;
    TAVRA_ASSERT(false);
    return 0.0f;
}

// Reads the whole offset and changes one axis, so the others keep their values. A layout may clamp
// the result, as TileLayout does, so the value read back can differ.
template <class G, class L>
void ListViewBase<G, L>::SetVerticalScrollOffset(float value)
{
    if (LayoutUsable() && m_layout->SupportsAbsoluteScrolling()) {
        Vector3F offset = m_layout->GetScrollOffset();
        offset.y = value;
        m_layout->SetScrollOffset(offset);
        return;
    }
    TAVRA_ASSERT(false);
}

template <class G, class L>
float ListViewBase<G, L>::GetHorizontalScrollOffset()
{
    if (LayoutUsable() && m_layout->SupportsAbsoluteScrolling())
        return m_layout->GetScrollOffset().x;
    TAVRA_ASSERT(false);
    return 0.0f;
}

template <class G, class L>
void ListViewBase<G, L>::SetHorizontalScrollOffset(float value)
{
    if (LayoutUsable() && m_layout->SupportsAbsoluteScrolling()) {
        Vector3F offset = m_layout->GetScrollOffset();
        offset.x = value;
        m_layout->SetScrollOffset(offset);
        return;
    }
    TAVRA_ASSERT(false);
}

template <class G, class L>
void ListViewBase<G, L>::JumpToIndex(int index)
{
    if (LayoutUsable())
        m_layout->JumpToIndex(index);
}

template <class G, class L>
void ListViewBase<G, L>::JumpToFirstVisible()
{
    if (LayoutUsable())
        m_layout->JumpToFirstVisible();
}

// The camera's u and v are scaled by the view's size: u 0.5 of 400 gives x 200, and v 0.25 of 300
// gives y -75, as y points up. Without a camera, which Update supplies, the answer is -1.
template <class G, class L>
int ListViewBase<G, L>::GetIndexAtMousePoint(float x, float y)
{
    TAVRA_ASSERT_AS(m_camera != nullptr, "m_Camera != NULL");
    if (!m_camera)
        return -1;
    const Point point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    fixed u, v;
    if (!m_camera->HitTest(point, this, &u, &v))
        return -1;
    const Vector3 &size = m_viewport.GetRef();
    const float localX = (u * size.x).ToFloat();
    const float localY = (v * -size.y).ToFloat();
    return GetIndexAtPoint(localX, localY);
}

// Does not ask whether the layout is initialised; TileLayout answers -1 itself while its generator
// is not ready.
template <class G, class L>
int ListViewBase<G, L>::GetIndexAtPoint(float x, float y)
{
    return m_layout ? LayoutHitTest(x, y) : -1;
}

template <class G, class L>
int ListViewBase<G, L>::LayoutHitTest(float x, float y)
{
    return HitTestLayout(m_layout, x, y);
}

// ---- generator and layout ----

template <class G, class L>
void ListViewBase<G, L>::InitializeGenerator()
{
    // Needs the movie for its platform, so before attachment this does nothing and OnAttached
    // tries again. A generator already initialised is left as it is.
    Movie *movie = GetMovie();
    if (!m_generator || !movie || m_generator->IsInitialized())
        return;
    m_generator->Initialize(this, movie->GetPlatform(), GetLibrary());
}

template <class G, class L>
void ListViewBase<G, L>::RecordGeneratorHandle()
{
    m_generatorHandle = m_generator ? m_generator->CreateScriptObject() : lodrin::SwigScriptObject();
}

template <class G, class L>
void ListViewBase<G, L>::RecordLayoutHandle()
{
    m_layoutHandle = m_layout ? m_layout->CreateScriptObject() : lodrin::SwigScriptObject();
}

// Takes ownership of the generator and deletes the former one. The layout is finalised first
// because it is still tied to the old generator, and it is initialised last so that, with a movie
// present, it meets a generator that is ready.
template <class G, class L>
void ListViewBase<G, L>::SetGenerator(G *generator)
{
    // Setting the same pointer again must stop here, or the code below would delete the object it
    // is about to keep.
    if (generator == m_generator)
        return;
    m_focusedChild = nullptr;
    if (LayoutUsable())
        m_layout->Finalize();
    if (m_generator) {
        if (m_generator->IsInitialized()) {
            m_generator->Reset();
            m_generator->Finalize();
        }
        delete m_generator;
    }
    m_generator = generator;
    // A destroyed generator's handle must never be handed out.
    RecordGeneratorHandle();
    if (!generator)
        return;
    if (GetMovie())
        InitializeGenerator();
    if (m_layout) {
        m_layout->SetAllowScrollToEnd(m_allowScrollToEnd);
        // The old offset belongs to other content.
        m_layout->ResetScrolling();
        m_layout->Initialize(m_generator, this);
    }
}

// Takes ownership, as SetGenerator does. The generator is reset and finalised between the two
// layouts and then started again; a null layout leaves it finalised until another layout or an
// attachment initialises it.
template <class G, class L>
void ListViewBase<G, L>::SetLayout(L *layout)
{
    if (layout == m_layout)
        return;
    m_focusedChild = nullptr;
    if (m_layout) {
        if (LayoutUsable())
            m_layout->Finalize();
        delete m_layout;
    }
    if (m_generator && m_generator->IsInitialized()) {
        m_generator->Reset();
        m_generator->Finalize();
    }
    m_layout = layout;
    RecordLayoutHandle();
    if (!layout)
        return;
    if (GetMovie())
        InitializeGenerator();
    // A layout given later must honour the view's flag as one given first does.
    m_layout->SetAllowScrollToEnd(m_allowScrollToEnd);
    if (m_generator)
        m_layout->Initialize(m_generator, this);
}

template <class G, class L>
Bstrlib::BString ListViewBase<G, L>::GetComponentLibraryName()
{
    TAVRA_ASSERT(HasComponent());
    if (!HasComponent())
        return Bstrlib::BString();
    ComponentClipCharacter *character = m_component.Get();
    Movie *movie = character ? character->GetMovie() : nullptr;
    Library *library = movie ? movie->GetLibrary() : nullptr;
    return library ? library->GetName() : Bstrlib::BString();
}

template <class G, class L>
int ListViewBase<G, L>::GetComponentLibraryID()
{
    TAVRA_ASSERT(HasComponent());
    if (!HasComponent())
        return -1;
    ComponentClipCharacter *character = m_component.Get();
    return character ? character->GetLibraryID() : -1;
}

// Kept in the view as well, so that a layout or generator set later gets the same flag.
template <class G, class L>
void ListViewBase<G, L>::SetAllowScrollToEnd(bool allow)
{
    m_allowScrollToEnd = allow;
    if (m_layout)
        m_layout->SetAllowScrollToEnd(allow);
}

// ---- Node ----

template <class G, class L>
bool ListViewBase<G, L>::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    // The component's data is read before the node's own, and a failure here ends the load before
    // Node::Load runs.
    if (!m_component.Load(node, movie))
        return false;
    return Node::Load(node, movie);
}

template <class G, class L>
bool ListViewBase<G, L>::OnAttached(ObjectContext context)
{
    // The generator and layout need the movie, which the node's own attachment records.
    const bool attached = Node::OnAttached(context);
    if (m_generator && !m_generator->IsInitialized()) {
        InitializeGenerator();
        RecordGeneratorHandle();
    }
    if (m_layout) {
        m_layout->SetAllowScrollToEnd(m_allowScrollToEnd);
        // SetGenerator or SetLayout may have initialised the layout before there was a movie; the
        // last test keeps it from being initialised a second time.
        if (m_generator && m_generator->IsInitialized() && !m_layout->IsInitialized())
            m_layout->Initialize(m_generator, this);
        RecordLayoutHandle();
    }
    return attached;
}

template <class G, class L>
bool ListViewBase<G, L>::InternalOnDetached()
{
    // Layout before generator, since the layout's Finalize may still call the generator. Neither
    // is deleted, so attaching again can initialise both.
    if (LayoutUsable())
        m_layout->Finalize();
    if (m_generator && m_generator->IsInitialized())
        m_generator->Finalize();
    m_focusedChild = nullptr;
    // The view stands twice in its clip's display list (before and after its
    // items); the node's own detachment takes both entries out.
    m_clip.Begin();
    return Node::InternalOnDetached();
}

template <class G, class L>
void ListViewBase<G, L>::Update(UpdateContext &context)
{
    // Runs before Node::Update, so that items are realised and placed by the time their nodes are
    // updated.
    if (LayoutUsable())
        m_layout->Update();
    if (!m_camera)
        m_camera = context.Camera;
    m_clip.Begin();
    Node::Update(context);
}

template <class G, class L>
void ListViewBase<G, L>::UpdateChildren(UpdateContext &context)
{
    // Notes how long the display list is before the items add to it, so that Close can tell where
    // the items' entries begin.
    const size_t firstItemEntry = context.DisplayList ? context.DisplayList->GetCount() : 0;
    if (LayoutUsable())
        m_layout->UpdateChildren(context);
    m_clip.Close(context, *this, m_viewport.GetRef(), firstItemEntry);
}

template <class G, class L>
void ListViewBase<G, L>::Render(RenderContext *context)
{
    m_clip.Render(context);
}

// The view hangs down from its origin, so its lower corners have negative y. The order is top
// left, bottom left, top right, bottom right.
template <class G, class L>
void ListViewBase<G, L>::GetBounds(Vector3 corners[4])
{
    const Vector3 &size = m_viewport.GetRef();
    corners[0] = Vector3(fixed(), fixed(), fixed());
    corners[1] = Vector3(fixed(), -size.y, fixed());
    corners[2] = Vector3(size.x, fixed(), fixed());
    corners[3] = Vector3(size.x, -size.y, fixed());
}

template <class G, class L>
void ListViewBase<G, L>::GetBounds(RectF &bounds)
{
    const Vector3 &size = m_viewport.GetRef();
    bounds = RectF(fixed(), fixed(), size.x, -size.y);
}

// The layout is told first, so it can select and scroll to the item before the node's own
// handling. A child that is not a Node leaves m_focusedChild null.
template <class G, class L>
void ListViewBase<G, L>::NotifyChildHasFocus(SceneGraphObject *child, SceneGraphObject *focused)
{
    if (LayoutUsable())
        m_layout->NotifyChildHasFocus(child);
    m_focusedChild = dynamic_cast<Node *>(child);
    Node::NotifyChildHasFocus(child, focused);
}

template <class G, class L>
bool ListViewBase<G, L>::NotifyChildOrphaningFocus(SceneGraphObject *child, SceneGraphObject *focused)
{
    if (child && child == m_focusedChild)
        m_focusedChild = nullptr;
    return Node::NotifyChildOrphaningFocus(child, focused);
}

template <class G, class L>
bool ListViewBase<G, L>::AcceptsFocus()
{
    if (m_focusedChild && m_focusedChild->AcceptsFocus())
        return true;
    // A list with no rows has nothing a key could reach: the focus passes it by
    // (an arrow goes on to the control beyond it rather than stop on an empty list).
    if (!m_generator || m_generator->GetCount() == 0)
        return false;
    if (Node::AcceptsFocus())
        return true;
    return SceneGraphObject::AcceptsFocus();
}

// The remembered child gets the first chance, so coming back to the list returns to the item that
// had the focus. Otherwise focus without a direction is left to the node unless it is detaching,
// and a directed move goes to the layout, which picks a tile by direction.
template <class G, class L>
bool ListViewBase<G, L>::AcceptFocus(FocusMovedDirection::Value direction)
{
    if (m_focusedChild && m_focusedChild->Focus(direction))
        return true;
    if (!IsDetaching() && direction == FocusMovedDirection::None)
        return Node::AcceptFocus(direction);
    if (LayoutUsable() && m_layout->AcceptsFocus())
        return m_layout->AcceptFocus(direction);
    return false;
}

template <class G, class L>
bool ListViewBase<G, L>::ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key)
{
    return LayoutUsable() ? m_layout->ProcessKeyPreFocus(event, key) : false;
}

// The member definitions live in this source file, so other code can link against these two pairs;
// a new pair needs a line here and a HitTestLayout overload that fits its layout.
template class ListViewBase<IItemGenerator, IListLayout>;
template class ListViewBase<ISequentialItemGenerator, ISequentialListLayout>;

} // namespace tavra
