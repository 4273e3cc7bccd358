#include "tavra/include/Node.h"

#include "tavra/include/ChildList.h"
#include "tavra/include/INamespace.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/TransformContext.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/NodeDeletionWatch.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <memory>

template class lodrin::event<void(lodrin::SwigScriptObject, out_param<bool>)>;
template class lodrin::event<void(lodrin::SwigScriptObject, const tavra::Key &, out_param<bool>)>;

namespace tavra {

using lodrin::fixed;

void *Node::s_pvSwigType = nullptr;

// Followed properties keep their distance from the node in 16 bits.
static_assert(sizeof(Node) < 0x10000);

namespace {

// pi / 180 in 16.16.
constexpr fixed kRadiansPerDegree = fixed::FromRaw(1144);

} // namespace

Node::Node()
{
    // A node counts as visible until its first update says otherwise.
    SetEffectiveVisibility(true);
    m_position.SetAnimatable(true);
    m_scale.SetAnimatable(true);
    m_opacity.SetAnimatable(true);
    static PropertyList::Batch batch;
    GetPropertyList()->Add(batch, PropertyList::Of(LiteralHash(u"Position"), m_position),
                           PropertyList::Of(LiteralHash(u"Scale"), m_scale),
                           PropertyList::Of(LiteralHash(u"Opacity"), m_opacity));
    GetPropertyList()->SetMaker(&Node::MakeExtra, this);
    m_extrasRegistered = true;
    AddTypeHash(LiteralHash(u"Node"));
    RegisterChildList(u"Node", m_children);
}

Node::Node(const Node &other)
    : SceneGraphObject(other), m_opacity(fixed()), m_renderOpacity(fixed()), m_scale(Vector3())
{
}

Node::~Node()
{
    NodeDeletionWatch::NodeDeleted(this);
    if (IsLoaded()) {
        OnUnload();
        SetLoaded(false);
    }
    for (Node *child : m_children)
        delete child;
    m_children.clear();
    m_children.shrink_to_fit();
}

void Node::Render(RenderContext *) {}

bool Node::GetDrawnQuad(DrawnQuad &)
{
    return false;
}

void Node::GetBounds(Vector3 *) {}

void Node::GetBounds(RectF &) {}

void Node::PlayAll()
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->PlayAll();
}

void Node::StopAll()
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->StopAll();
}

void Node::SetFrameAll(int frame)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->SetFrameAll(frame);
}

void Node::CalculateTransform()
{
    if (!m_transformDirty)
        return;
    const Vector3 &p = m_position.GetRef();
    static const Vector3 zero;
    const Vector3 &r = m_extras ? m_extras->rotation.GetRef() : zero;
    const Vector3 &s = m_scale.GetRef();
    const Vector3 &c = m_extras ? m_extras->center.GetRef() : zero;

    Vector3 moved = p;
    if (m_extras && m_extras->positionCentering.GetRef())
        moved -= c;

    // Right to left: T(+c) x T(p') x S x R x T(-c). Multiply skips identities, so
    // the untouched parts of a plain node cost nothing.
    Matrix4 local = Matrix4::Translation(-c.x, -c.y, -c.z);
    if (r.x != fixed() || r.y != fixed() || r.z != fixed()) {
        Matrix4 rotation;
        Matrix4::MakeRotation(rotation, r.x * kRadiansPerDegree, r.y * kRadiansPerDegree, r.z * kRadiansPerDegree);
        local.Multiply(rotation);
    }
    local.Multiply(Matrix4::Scaling(s.x, s.y, s.z));
    local.Multiply(Matrix4::Translation(moved.x, moved.y, moved.z));
    local.Multiply(Matrix4::Translation(c.x, c.y, c.z));
    m_localTransform = local;
    m_transformDirty = false;
}

void Node::Update(UpdateContext &context)
{
    // Unchanged in a still scene: a line that is only read stays clean.
    if (m_camera != context.Camera)
        m_camera = context.Camera;
    MovieClip *clip = GetMovieClip();
    // Only a node attached under a clip has a timeline to follow.
    if (!clip)
        return;
    const int frame = clip->GetCurrentFrame();
    if (!GetPropertyList()->Update(context, frame))
        return;

    if (!IsLiveAt(frame)) {
        if (IsLoaded()) {
            OnUnload();
            SetLoaded(false);
        }
        return;
    }

    const bool dirty = m_transformDirty;
    CalculateTransform();
    fixed renderOpacity = m_opacity.GetRef();
    bool visible = IsVisibleOnPass();
    TransformContext level(context.Transform, m_localTransform, m_worldTransform, renderOpacity, visible, dirty);
    if (m_renderOpacity != renderOpacity)
        m_renderOpacity = renderOpacity;
    if (GetEffectiveVisibility() != visible)
        SetEffectiveVisibility(visible);
    TransformScope scope(context, level);

    if (context.DisplayList)
        context.DisplayList->Add(this);
    if (!IsLoaded()) {
        OnLoad();
        SetLoaded(true);
    }
    UpdateContent(context);
    if (onUpdate.HasHandlers())
        onUpdate.invoke(GetScriptObject());

    Movie *movie = GetMovie();
    if (m_renderOpacity != fixed() && visible && movie) {
        if (HandlesMouse())
            movie->AddMouseListener(this);
        if (HandlesSwipe())
            movie->AddSwipeListener(this);
    }
    UpdateChildren(context);
}

void Node::UpdateContent(UpdateContext &) {}

void Node::UpdateChildren(UpdateContext &context)
{
    // An empty list that is not updating has nothing queued either.
    if (m_children.empty() && GetBehaviors().empty() && GetAssetLists().size() == 2)
        return;
    // A large scene no longer fits the caches: ask for the lines the children's
    // pass reads together instead of missing on each child in turn.
    for (Node *child : m_children) {
        child->PrefetchPassLines();
        PrefetchSpan(&child->m_opacity.GetRef(), &child->m_rolledOver + 1);
    }
    SceneGraphObject::UpdateChildren(context);
}

void Node::OnLoad()
{
    SceneGraphObject::OnLoad();
    ConnectTransformProperties();
    m_transformDirty = true;
}

void Node::OnUnload()
{
    DisconnectTransformProperties();
    SceneGraphObject::OnUnload();
}

// Rebuilds of the local transform follow these properties; "Opacity" is read
// every frame instead.
void Node::ConnectTransformProperties()
{
    m_position.Follow(this);
    m_scale.Follow(this);
    if (m_extras)
        m_extras->Follow(this);
}

void Node::DisconnectTransformProperties()
{
    m_position.Follow(nullptr);
    m_scale.Follow(nullptr);
    if (m_extras)
        m_extras->Follow(nullptr);
}

bool Node::InternalOnDetached()
{
    if (Movie *movie = GetMovie()) {
        movie->RemoveMouseListener(this);
        movie->RemoveSwipeListener(this);
    }
    // A detached node must not be drawn from a stale entry; a node that stands
    // twice (a mask opens and closes around its subtree) leaves with both.
    if (MovieClip *clip = GetMovieClip())
        while (clip->GetDisplayList()->Remove(this)) {
        }
    const bool result = SceneGraphObject::InternalOnDetached();
    MovieClip::ForgetFocusChild(this);
    // The asset base's unload step sees only its own flag; the node unloads here,
    // at the same point of the detach.
    if (IsLoaded()) {
        OnUnload();
        SetLoaded(false);
    }
    return result;
}

void Node::UnregisterScriptInstance()
{
    // An event that is firing only retires its handlers.
    onPress.Reset();
    onRelease.Reset();
    onReleaseOutside.Reset();
    onRollOver.Reset();
    onRollOut.Reset();
    onKeyDown.Reset();
    onKeyUp.Reset();
    onMouseDown.Reset();
    onMouseMove.Reset();
    onMouseUp.Reset();
    SceneGraphObject::UnregisterScriptInstance();
}

lodrin::SwigScriptObject Node::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

bool Node::AcceptsFocus()
{
    return GetFocusable() && CalculateImmediateVisibility() && SceneGraphObject::AcceptsFocus();
}

SceneGraphObject *Node::FindNamedFocus(StringProperty Extras::*name) const
{
    const Bstrlib::BString &text = FocusName(name);
    INamespace *nameSpace = GetNamespace();
    if (text.length() == 0 || !nameSpace)
        return nullptr;
    Asset *found = nullptr;
    if (!nameSpace->FindName(text, &found) || !found || !found->TypeOf(u"SceneGraphObject"))
        return nullptr;
    return static_cast<SceneGraphObject *>(found);
}

SceneGraphObject *Node::GetLeftFocus()
{
    return FindNamedFocus(&Extras::leftFocusName);
}

SceneGraphObject *Node::GetRightFocus()
{
    return FindNamedFocus(&Extras::rightFocusName);
}

SceneGraphObject *Node::GetUpFocus()
{
    return FindNamedFocus(&Extras::upFocusName);
}

SceneGraphObject *Node::GetDownFocus()
{
    return FindNamedFocus(&Extras::downFocusName);
}

namespace {

// In the order of the Extras members.
constexpr uint32_t kExtraNames[] = {
    NameHash(u"Rotation"),        NameHash(u"Center"),          NameHash(u"Position Centering"),
    NameHash(u"Focusable"),       NameHash(u"Up Focus Name"),   NameHash(u"Down Focus Name"),
    NameHash(u"Left Focus Name"), NameHash(u"Right Focus Name"),
};

} // namespace

Node::Extras &Node::EnsureExtras()
{
    if (m_extras)
        return *m_extras;
    m_extras = std::make_unique<Extras>();
    Extras &extras = *m_extras;
    PropertyBase *const properties[] = {&extras.rotation,      &extras.center,        &extras.positionCentering,
                                        &extras.focusable,     &extras.upFocusName,   &extras.downFocusName,
                                        &extras.leftFocusName, &extras.rightFocusName};
    static_assert(std::size(properties) == std::size(kExtraNames));
    extras.rotation.SetAnimatable(true);
    extras.center.SetAnimatable(true);
    // A blank copy registers nothing. The block lies at a distance from the node
    // that no other node shares: registered apart, it makes no shared tables.
    if (m_extrasRegistered) {
        for (size_t i = 0; i < std::size(properties); ++i)
            GetPropertyList()->AddApart(kExtraNames[i], properties[i]);
    }
    // Made while the node follows its transform: these join in.
    if (m_position.IsFollowed())
        extras.Follow(this);
    return extras;
}

PropertyBase *Node::MakeExtra(void *owner, uint32_t hash)
{
    auto *node = static_cast<Node *>(owner);
    if (node->m_extras)
        return nullptr;
    for (uint32_t name : kExtraNames) {
        if (name == hash) {
            node->EnsureExtras();
            return node->GetPropertyList()->Find(hash);
        }
    }
    return nullptr;
}

const Bstrlib::BString &Node::FocusName(StringProperty Extras::*name) const
{
    static const Bstrlib::BString empty;
    return m_extras ? ((*m_extras).*name).GetRef() : empty;
}

BoolProperty &Node::GetPositionCentering() { return EnsureExtras().positionCentering; }
Vector3Property &Node::GetRotation() { return EnsureExtras().rotation; }
Vector3Property &Node::GetCenter() { return EnsureExtras().center; }

bool Node::GetFocusable() const { return m_extras && m_extras->focusable.GetRef(); }
void Node::SetFocusable(bool focusable) { EnsureExtras().focusable = focusable; }
Bstrlib::BString Node::GetFocusUpName() const { return FocusName(&Extras::upFocusName); }
void Node::SetFocusUpName(const Bstrlib::BString &name) { EnsureExtras().upFocusName = name; }
Bstrlib::BString Node::GetFocusDownName() const { return FocusName(&Extras::downFocusName); }
void Node::SetFocusDownName(const Bstrlib::BString &name) { EnsureExtras().downFocusName = name; }
Bstrlib::BString Node::GetFocusLeftName() const { return FocusName(&Extras::leftFocusName); }
void Node::SetFocusLeftName(const Bstrlib::BString &name) { EnsureExtras().leftFocusName = name; }
Bstrlib::BString Node::GetFocusRightName() const { return FocusName(&Extras::rightFocusName); }
void Node::SetFocusRightName(const Bstrlib::BString &name) { EnsureExtras().rightFocusName = name; }

bool Node::MoveAssetToEnd(Node *child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (!child || it == m_children.end())
        return false;
    m_children.erase(it);
    m_children.push_back(child);
    return true;
}

bool Node::MoveAssetToBeginning(Node *child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (!child || it == m_children.end())
        return false;
    m_children.erase(it);
    m_children.insert(m_children.begin(), child);
    return true;
}

std::vector<lodrin::SwigScriptObject> Node::GetLuaNodes()
{
    std::vector<lodrin::SwigScriptObject> objects;
    objects.reserve(m_children.size());
    for (Node *child : m_children)
        objects.push_back(child->GetScriptObject());
    return objects;
}

bool Node::ProcessKeyPreFocus(KeyboardEvent::Value, Key &)
{
    return false;
}

} // namespace tavra
