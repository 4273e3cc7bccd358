#include "tavra/include/MovieClip.h"

#include "tavra/include/ChildList.h"
#include "tavra/include/Debug.h"
#include "tavra/include/DrawOrder.h"
#include "tavra/include/LUAObjectNamespace.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Node.h"
#include "tavra/include/ScriptHost.h"
#include "tavra/include/Selection.h"
#include "tavra/include/UpdateContext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace tavra {

void *MovieClip::s_pvSwigType = nullptr;

namespace {

// Nodes updated below a clip append themselves to its display list; the
// enclosing clip's list comes back however the update ends.
class DisplayListScope {
public:
    DisplayListScope(UpdateContext &context, DisplayList &list) noexcept
        : m_context(context), m_saved(context.DisplayList)
    {
        m_context.DisplayList = &list;
    }
    ~DisplayListScope() { m_context.DisplayList = m_saved; }
    DisplayListScope(const DisplayListScope &) = delete;
    DisplayListScope &operator=(const DisplayListScope &) = delete;

private:
    UpdateContext &m_context;
    DisplayList *m_saved;
};

} // namespace

MovieClip::MovieClip()
{
    // Built once, shared by every clip.
    static constexpr EnumProperty::NamedValue kPlayStates[] = {{u"Stop", Stop_State}, {u"Play", Play_State}};
    static const auto playStates = EnumProperty::MakeNameTable(kPlayStates);
    m_initialPlayState.SetNameTable(playStates);
    SetTypeName(u"MovieClip");
    AddType(u"MovieClip");
    GetPropertyList()->Add(NameHash(u"Initial Play State"), &m_initialPlayState);
    GetPropertyList()->Add(NameHash(u"Default Focus"), &m_defaultFocus);
    RegisterChildList(u"Node", m_nodes);
}

MovieClip::~MovieClip()
{
    // Behaviours first, while the clip's state is still open: their names leave
    // the name space, which clears their globals in that state.
    const std::vector<Asset *> behaviors = GetBehaviors();
    for (Asset *behavior : behaviors) {
        if (AssetList *list = ChooseList(behavior))
            list->Remove(behavior);
        delete behavior;
    }
    for (Node *node : m_nodes)
        delete node;
    m_nodes.clear();
    UnregisterScriptInstance();
    CloseOwnState();
}

void MovieClip::CloseOwnState()
{
    m_statePending = false;
    m_waitingNames = nullptr;
    if (!m_state)
        return;
    ScriptHost::CloseState(m_state);
    m_state = nullptr;
}

lua_State *MovieClip::GetLuaState() const
{
    // Making the state on first need changes nothing a caller of a const
    // accessor could see: the state would have existed since the attach.
    if (m_statePending)
        return const_cast<MovieClip *>(this)->MakePendingState();
    return m_state;
}

lua_State *MovieClip::CreateOwnState(Movie *movie)
{
    const lodrin::SwigScriptObject root = CreateScriptObject();
    lua_State *state = ScriptHost::CreateState(movie, root);
    if (!state)
        return nullptr;
    m_state = state;
    // The engine's module fills the script types the first time it opens.
    if (!root.type)
        CreateScriptObject().SetGlobal(state, u"_root");
    return state;
}

lua_State *MovieClip::MakePendingState()
{
    m_statePending = false;
    LUAObjectNamespace *names = m_waitingNames;
    m_waitingNames = nullptr;
    lua_State *state = CreateOwnState(GetMovie());
    if (!state) {
        TAVRA_ASSERT(0);
        return nullptr;
    }
    // Nobody listened for new states when the clip was attached, so none is told
    // of this one; the names registered since then become its globals now.
    if (names && names == GetNamespace())
        names->Publish(state);
    return state;
}

bool MovieClip::HasBindingsListeners(const ObjectContext &context) const
{
    return context.movie && context.movie->OnConnectExternalLuaBindings.HasHandlers();
}

void MovieClip::Play()
{
    m_playStateSet = true;
    m_playing = true;
}

void MovieClip::Stop()
{
    m_playStateSet = true;
    m_playing = false;
}

void MovieClip::PlayAll()
{
    Play();
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->PlayAll();
}

void MovieClip::StopAll()
{
    Stop();
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->StopAll();
}

void MovieClip::SetFrameAll(int frame)
{
    m_currentFrame = frame;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->SetFrameAll(frame);
}

void MovieClip::Render(RenderContext *context)
{
    DrawOrder::Render(m_displayList, context);
}

void MovieClip::RequestUpdate()
{
    if (Movie *movie = GetMovie())
        movie->RequestUpdate();
}

void MovieClip::ConnectExternalLuaBindings(ObjectContext &context)
{
    if (context.movie)
        context.movie->OnConnectExternalLuaBindings.invoke(context.state);
}

void MovieClip::UpdateTotalFrames()
{
    if (m_nodes.empty()) {
        m_totalFrames = 0;
        return;
    }
    int64_t total = INT64_MIN;
    for (const Node *node : m_nodes)
        total = std::max(total, int64_t(node->GetInFrame()) + node->GetDuration());
    // Documents may hold any numbers; the count stays an int.
    m_totalFrames = int(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

bool MovieClip::OnChildAttached(Asset *)
{
    if (!m_loadingChildren)
        UpdateTotalFrames();
    return true;
}

bool MovieClip::LoadChildren(IDeserializerNode::Ptr &node, Movie *movie)
{
    // Counting after each child would read every sibling again: a load of n
    // children would cost n * n.
    struct Loading {
        bool &flag;
        bool saved;
        explicit Loading(bool &f) : flag(f), saved(f) { flag = true; }
        ~Loading() { flag = saved; }
        Loading(const Loading &) = delete;
        Loading &operator=(const Loading &) = delete;
    };
    bool loaded;
    {
        const Loading loading(m_loadingChildren);
        loaded = SceneGraphObject::LoadChildren(node, movie);
    }
    UpdateTotalFrames();
    return loaded;
}

bool MovieClip::OnChildDetached(Asset *)
{
    UpdateTotalFrames();
    return true;
}

bool MovieClip::OnAttached(ObjectContext context)
{
    if (!context.state && !context.stateClip) {
        // An independent clip: its own state, prepared for its movie. Until the
        // engine's script types are known (the module's first opening fills them)
        // and while someone listens for new states, it is made now; otherwise when
        // a script or a caller first needs it, which no script can tell apart.
        CloseOwnState();
        if (CreateScriptObject().type && !HasBindingsListeners(context)) {
            m_statePending = true;
        } else {
            lua_State *state = CreateOwnState(context.movie);
            if (!state) {
                TAVRA_ASSERT(0);
                return false;
            }
            context.state = state;
            ConnectExternalLuaBindings(context);
        }
        context.stateClip = this;
    }
    if (!context.nameSpace) {
        const bool waits = m_statePending && context.stateClip == this;
        // A name space of its own below a clip whose state is still to come needs
        // that state for its globals.
        if (!waits && !context.state && context.stateClip)
            context.state = context.stateClip->GetLuaState();
        LUAObjectNamespace *nameSpace = waits ? new (std::nothrow) LUAObjectNamespace(LUAObjectNamespace::Deferred())
                                              : new (std::nothrow) LUAObjectNamespace(context.state);
        if (!nameSpace) {
            TAVRA_ASSERT(false);
            return false;
        }
        context.nameSpace = nameSpace;
        if (waits)
            m_waitingNames = nameSpace;
    }
    context.clip = this;
    return SceneGraphObject::OnAttached(context);
}

bool MovieClip::OnDetached()
{
    if (!SceneGraphObject::OnDetached())
        return false;
    CloseOwnState();
    return true;
}

bool MovieClip::InternalOnDetached()
{
    const bool result = SceneGraphObject::InternalOnDetached();
    ForgetFocusChild(this);
    // The asset base's unload step sees only its own flag; the clip unloads here,
    // at the same point of the detach.
    if (IsLoaded()) {
        OnUnload();
        SetLoaded(false);
    }
    return result;
}

void MovieClip::Update(UpdateContext &context)
{
    m_displayList.Clear();
    DisplayListScope scope(context, m_displayList);

    bool applyDefaultFocus = false;
    Movie *movie = GetMovie();
    if (movie && !movie->GetSelection()->GetFocus()) {
        EnsureFocusChild();
        if (!context.DefaultFocusApplied && m_focusChild) {
            context.DefaultFocusApplied = true;
            applyDefaultFocus = true;
        }
    }
    if (!IsLoaded()) {
        OnLoad();
        SetLoaded(true);
    }
    if (onUpdate.HasHandlers())
        onUpdate.invoke(GetScriptObject());
    UpdateChildren(context);
    if (applyDefaultFocus && m_focusChild)
        m_focusChild->Focus();

    if (m_playing) {
        m_currentFrame = m_currentFrame + 1 >= m_totalFrames ? 1 : m_currentFrame + 1;
        context.UpdateRequested = true;
    }
}

void MovieClip::OnLoad()
{
    SceneGraphObject::OnLoad();
    if (!m_playStateSet)
        m_playing = m_initialPlayState.GetRef() == Play_State;
}

lodrin::SwigScriptObject MovieClip::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

std::vector<lodrin::SwigScriptObject> MovieClip::GetLuaNodes()
{
    std::vector<lodrin::SwigScriptObject> objects;
    objects.reserve(m_nodes.size());
    for (Node *node : m_nodes)
        objects.push_back(node->GetScriptObject());
    return objects;
}

void MovieClip::EnsureFocusChild()
{
    if (m_focusChild)
        return;
    const Bstrlib::BString &name = m_defaultFocus.GetRef();
    INamespace *nameSpace = GetNamespace();
    if (name.length() == 0 || !nameSpace)
        return;
    Asset *found = nullptr;
    if (nameSpace->FindName(name, &found) && found && found->TypeOf(u"SceneGraphObject"))
        m_focusChild = static_cast<SceneGraphObject *>(found);
}

bool MovieClip::AcceptsFocus()
{
    EnsureFocusChild();
    return m_focusChild && m_focusChild->AcceptsFocus();
}

bool MovieClip::AcceptFocus(FocusMovedDirection::Value direction)
{
    EnsureFocusChild();
    return m_focusChild ? m_focusChild->Focus(direction) : false;
}

void MovieClip::NotifyChildHasFocus(SceneGraphObject *, SceneGraphObject *focused)
{
    m_focusChild = focused;
    if (SceneGraphObject *ancestor = GetFocusAncestor())
        ancestor->NotifyChildHasFocus(this, this);
}

bool MovieClip::NotifyChildOrphaningFocus(SceneGraphObject *, SceneGraphObject *focused)
{
    if (focused == m_focusChild)
        m_focusChild = nullptr;
    return SceneGraphObject::NotifyChildOrphaningFocus(this, this);
}

void MovieClip::ForgetFocusChild(SceneGraphObject *object)
{
    for (Asset *asset = object ? object->GetParent() : nullptr; asset; asset = asset->GetParent()) {
        if (!asset->TypeOf(u"MovieClip"))
            continue;
        auto *clip = static_cast<MovieClip *>(asset);
        if (clip->m_focusChild == object)
            clip->m_focusChild = nullptr;
    }
}

Library *MovieClip::GetLibrary()
{
    Movie *movie = GetMovie();
    LibraryManager *manager = LibraryManager::Of(movie);
    return manager ? manager->GetLibrary(movie, false) : nullptr;
}

} // namespace tavra
