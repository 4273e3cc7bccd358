/*
 * Implements the common base of the objects in a movie's tree: it holds children in typed lists,
 * takes its context from a parent and follows the timeline of its clip. Load reads properties and
 * fills the lists, but the children get their context only when OnAttached passes it down. Update
 * does nothing before that, since it needs the clip from the context. Once attached, Update calls
 * OnLoad and OnUnload as the current frame enters and leaves the asset's live range, with m_loaded
 * keeping the two paired. OnDetached takes it all back in a fixed order.
 */
#include "tavra/include/Asset.h"

#include "tavra/include/ChildList.h"
#include "tavra/include/Debug.h"
#include "tavra/include/IVisitor.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Platform.h"
#include "tavra/include/TransformContext.h"
#include "tavra/include/UpdateContext.h"

#include <cstdint>
#include <memory>
#include <string_view>

template class lodrin::event<void(lodrin::SwigScriptObject)>;

namespace tavra {

void *Asset::s_pvSwigType = nullptr;

Asset::Asset()
{
    FollowPassCopies();
    static PropertyList::Batch batch;
    m_properties.Add(
        batch, PropertyList::Of(LiteralHash(u"Instance Name"), m_instanceName),
        PropertyList::Of(LiteralHash(u"Visible"), m_visible), PropertyList::Of(LiteralHash(u"In Frame"), m_inFrame),
        PropertyList::Of(LiteralHash(u"Duration"), m_duration), PropertyList::Of(LiteralHash(u"Script"), m_script));
    // OnInFrameChange does nothing and no class can replace it, so it is not
    // connected: an asset then makes no handler, and a change of "In Frame" runs none.
    AddTypeHash(LiteralHash(u"Asset"));
    SetTypeName(u"Asset");
    // The behaviours live in the rare block: the list finds them from the asset.
    constexpr std::u16string_view behavior = u"Behavior";
    // The asset itself is passed as the sequence, since the rare block may not exist yet; both
    // functions cast the pointer back to Asset.
    m_lists.AddSequence(behavior, this, &MakeBehaviorList, &HasNoBehaviors);
}

// Reads nothing from its source: the new asset starts with zero frames and not visible, and this
// constructor registers no properties and no lists.
Asset::Asset(const Asset &) : m_inFrame(0), m_duration(0), m_visible(false)
{
    FollowPassCopies();
}

// Hands each property this asset's own address, so every constructor has to call it for its own
// object.
void Asset::FollowPassCopies() noexcept
{
    m_inFrame.Follow(this);
    m_duration.Follow(this);
    m_visible.Follow(this);
}

Asset::~Asset()
{
    if (m_rare) {
        // The asset owns its behaviors. Each slot is cleared right after its delete, so code run
        // by a later child's destructor finds null there and not a freed pointer.
        for (Asset *&child : m_rare->behaviors) {
            delete child;
            child = nullptr;
        }
    }
    UnregisterScriptInstanceImpl();
}

Asset::Rare &Asset::GetRare()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

std::shared_ptr<AssetList> Asset::MakeBehaviorList(void *asset)
{
    return std::make_shared<ChildList<Asset>>(static_cast<Asset *>(asset)->GetRare().behaviors);
}

// Answers without making the rare block, so a walk over the existing lists costs an asset without
// behaviors nothing.
bool Asset::HasNoBehaviors(const void *asset)
{
    const Asset *self = static_cast<const Asset *>(asset);
    return !self->m_rare || self->m_rare->behaviors.empty();
}

const std::vector<Asset *> &Asset::GetBehaviors() const noexcept
{
    // One shared empty vector stands in while there is no rare block. A reference to it does not
    // show behaviors added later, so callers should ask again and not keep it.
    static const std::vector<Asset *> none;
    return m_rare ? m_rare->behaviors : none;
}

void Asset::SetTag(lodrin::LuaObjectRef tag)
{
    // An empty tag is worth no allocation, but once the block exists an empty tag must still be
    // stored to replace the old one.
    if (!tag && !m_rare)
        return;
    GetRare().tag = std::move(tag);
}

// Takes the first list, in ascending order of type name, whose type the child has, and makes that
// list if needed. With lists "Asset" and "Behavior", a child of both types goes to "Asset".
AssetList *Asset::ChooseList(const Asset *child) const
{
    return m_lists.Choose(child->GetTypeList());
}

void Asset::RegisterList(const Bstrlib::BString &typeName, std::shared_ptr<AssetList> list)
{
    // A fresh list over a member sequence is made again only when a child comes:
    // an object without children then holds no list at all.
    AssetList::Remake remake;
    // A use count of 1 means the caller kept no reference, so dropping this list goes unnoticed.
    // AddSequence refuses a sequence 8192 bytes or more away from m_lists; the list itself is then
    // stored below.
    if (list && list.use_count() == 1 && list->CanRemake(remake) &&
        m_lists.AddSequence(typeName.view(), remake.sequence, remake.make, remake.empty))
        return;
    m_lists.GetList(typeName) = std::move(list);
}

bool Asset::Attach(Asset *child)
{
    if (!child)
        return false;
    AssetList *list = ChooseList(child);
    if (!list || !list->Add(child))
        return false;
    ObjectContext context = m_context;
    // The child gets this asset's context with only the parent replaced; m_context still names
    // this asset's own parent.
    context.parent = this;
    if (!child->OnAttached(context))
        return false;
    return OnChildAttached(child);
}

bool Asset::AttachBefore(Asset *ref, Asset *child)
{
    return AttachBeside(ref, child, true);
}

bool Asset::AttachAfter(Asset *ref, Asset *child)
{
    return AttachBeside(ref, child, false);
}

// Looks for the first list whose type both assets have. If ref is not found there the insertion
// fails as a whole; later lists are not tried.
bool Asset::AttachBeside(Asset *ref, Asset *child, bool before)
{
    if (!ref || !child)
        return false;
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const uint32_t typeHash = m_lists.Hash(i);
        if (!ref->GetTypeList().TypeOf(typeHash) || !child->GetTypeList().TypeOf(typeHash))
            continue;
        AssetList *list = m_lists.At(i);
        if (!list)
            continue;
        if (!(before ? list->InsertBefore(ref, child) : list->InsertAfter(ref, child)))
            return false;
        ObjectContext context = m_context;
        context.parent = this;
        if (!child->OnAttached(context))
            return false;
        return OnChildAttached(child);
    }
    return false;
}

// Takes the child out of its list before telling it, and does not delete it.
bool Asset::Detach(Asset *child)
{
    if (!child)
        return false;
    AssetList *list = ChooseList(child);
    if (!list || !list->Remove(child))
        return false;
    return child->OnDetached();
}

bool Asset::OnChildAttached(Asset *)
{
    return true;
}

bool Asset::OnChildDetached(Asset *)
{
    return true;
}

// The name is registered from the parameter because m_context is not set yet. m_context is stored
// before parent is changed, so this asset keeps its real parent while the children receive this
// asset as theirs.
bool Asset::OnAttached(ObjectContext context)
{
    RegisterScriptInstance(context.state, context.nameSpace.get());
    m_context = context;
    context.parent = this;
    for (size_t i = 0; i < m_lists.size(); ++i) {
        AssetList *list = m_lists.Existing(i);
        if (list && !list->AttachAll(context))
            break;
    }
    return true;
}

// Order matters: the unload and detach events need the script object, which
// UnregisterScriptInstance clears, and that call in turn needs the namespace in m_context. The
// context is therefore reset last.
bool Asset::OnDetached()
{
    m_detaching = true;
    InternalOnDetached();
    if (m_loaded) {
        OnUnload();
        m_loaded = false;
    }
    onDetached.invoke(m_scriptObject);
    for (size_t i = 0; i < m_lists.size(); ++i) {
        AssetList *list = m_lists.Existing(i);
        if (list && !list->DetachAll())
            break;
    }
    UnregisterScriptInstance();
    m_context = ObjectContext();
    m_detaching = false;
    return true;
}

void Asset::Update(UpdateContext &context)
{
    MovieClip *clip = m_context.clip;
    // Only an asset attached under a clip has a timeline to follow.
    if (!clip)
        return;
    const int frame = clip->GetCurrentFrame();
    if (!m_properties.Update(context, frame))
        return;

    // Outside its live range the asset unloads once and its children get no update at all.
    if (!IsLiveAt(frame)) {
        if (m_loaded) {
            OnUnload();
            m_loaded = false;
        }
        return;
    }

    TransformContext *parent = context.Transform;
    m_effectiveVisible = m_passVisible;
    TransformContext level;
    level.Parent = parent;
    if (parent) {
        // A hidden parent hides the whole subtree: with the parent's Visible false, an asset whose
        // own flag is true still passes false on to its children.
        m_effectiveVisible = parent->Visible && m_effectiveVisible;
        level.World = parent->World;
        level.RenderOpacity = parent->RenderOpacity;
        level.Changed = parent->Changed;
    }
    level.Visible = m_effectiveVisible;
    // Declared after level, so it is destroyed first and never outlives the level it refers to.
    TransformScope scope(context, level);

    if (!m_loaded) {
        OnLoad();
        m_loaded = true;
    }
    if (onUpdate.HasHandlers())
        onUpdate.invoke(m_scriptObject);
    UpdateChildren(context);
}

void Asset::UpdateChildren(UpdateContext &context)
{
    for (size_t i = 0; i < m_lists.size(); ++i) {
        if (AssetList *list = m_lists.Existing(i))
            list->Update(context);
    }
}

void Asset::GotoFrame(int) {}

// Searches depth first, testing this asset before its children, and walks existing lists only, so
// a search makes none. When nothing matches, this code leaves *out alone.
bool Asset::FindFirst(Bstrlib::BString name, Asset **out)
{
    if (!out)
        return false;
    if (m_instanceName.GetRef() == name) {
        *out = this;
        return true;
    }
    for (size_t i = 0; i < m_lists.size(); ++i) {
        AssetList *list = m_lists.Existing(i);
        if (list && list->FindFirst(name, out))
            return true;
    }
    return false;
}

void Asset::Visit(IVisitor *visitor)
{
    if (visitor)
        visitor->Visit(this);
}

lodrin::SwigScriptObject Asset::GetScriptObject()
{
    return m_scriptObject;
}

// A node without "Children" is a success: the asset simply has none.
bool Asset::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    if (!node || !m_properties.Load(*node))
        return false;
    IDeserializerNode::Ptr children;
    if (!node->GetChild(NameHash(u"Children"), children) || !children)
        return true;
    return LoadChildren(children, movie);
}

namespace {

// Levels of LoadChildren in progress on this thread; loads nest through Load overrides.
thread_local int t_loadDepth = 0;

struct LoadLevel {
    LoadLevel() { ++t_loadDepth; }
    ~LoadLevel() { --t_loadDepth; }
    LoadLevel(const LoadLevel &) = delete;
    LoadLevel &operator=(const LoadLevel &) = delete;
};

} // namespace

bool Asset::LoadChildren(IDeserializerNode::Ptr &node, Movie *movie)
{
    if (!node)
        return false;
    // Tested before the level is counted, so the outermost call sees 0 and exactly kMaxLoadDepth
    // levels can be open at once. The refusal travels up as a failed Load of each enclosing child.
    if (t_loadDepth >= kMaxLoadDepth) {
        const Bstrlib::BString path = movie ? movie->GetPath() : Bstrlib::BString();
        Debug::Trace(u"Asset: objects of %ls nest deeper than %d levels; not loaded\n",
                     static_cast<const char16_t *>(path), kMaxLoadDepth);
        return false;
    }
    const LoadLevel level;
    // Visited in place of a list of the entries: a reader then hands over one
    // entry node again and again unless a child keeps it.
    struct Pass {
        Asset *self;
        Movie *movie;
        Platform *platform;
        // One string for every entry's type: a reader may then refill its buffer.
        Bstrlib::BString type;
        bool failed;
    } pass{this, movie, movie ? movie->GetPlatform() : nullptr, {}, false};
    const bool listed = node->ForEachChild(
        NameHash(u"Object"),
        [](void *context, IDeserializerNode &visited) {
            Pass &pass = *static_cast<Pass *>(context);
            IDeserializerNode::Ptr entry(&visited);
            if (!entry->GetValue(NameHash(u"Type"), pass.type)) {
                pass.failed = true;
                return false;
            }
            Asset *child = nullptr;
            // A type that yields no object is skipped and the pass goes on; without a movie there
            // is no platform, so that holds for each entry. A missing type or a failed child Load
            // ends the pass instead, and children added before it stay in their lists.
            if (!pass.platform || !pass.platform->CreateAsset(pass.type, child) || !child)
                return true;
            if (!child->Load(entry, pass.movie)) {
                delete child;
                pass.failed = true;
                return false;
            }
            // A child that no list takes would belong to no one.
            AssetList *list = pass.self->ChooseList(child);
            if (!list || !list->Add(child)) {
                delete child;
                return true;
            }
            // The child has no context yet: OnAttached is not called here, but reaches it through
            // AttachAll when this asset is attached.
            pass.self->OnChildAttached(child);
            return true;
        },
        &pass);
    return listed && !pass.failed;
}

// On false, *out is left untouched; it is written as soon as the object exists, before its
// properties are read.
bool Asset::Load(IDeserializerNode::Ptr &node, Movie *movie, Asset **out)
{
    if (!node || !out)
        return false;
    Bstrlib::BString type;
    if (!node->GetValue(NameHash(u"Type"), type))
        return false;
    Platform *platform = movie ? movie->GetPlatform() : nullptr;
    Asset *created = nullptr;
    if (!platform || !platform->CreateAsset(type, created) || !created)
        return false;
    *out = created;
    created->Load(node, movie);
    return true;
}

Asset *Asset::GetParent() const
{
    return m_context.parent;
}

Movie *Asset::GetMovie() const
{
    return m_context.movie;
}

Library *Asset::GetLibrary()
{
    MovieClip *clip = GetMovieClip();
    return clip ? clip->GetLibrary() : nullptr;
}

// A state in the context wins; the clip is asked only when there is none, and the result can be
// null.
lua_State *Asset::GetLUAState() const
{
    if (m_context.state || !m_context.stateClip)
        return m_context.state;
    return m_context.stateClip->GetLuaState();
}

INamespace *Asset::GetNamespace() const
{
    return m_context.nameSpace.get();
}

int Asset::GetMouseX() const
{
    return m_context.movie ? m_context.movie->GetMouseX() : 0;
}

int Asset::GetMouseY() const
{
    return m_context.movie ? m_context.movie->GetMouseY() : 0;
}

// Reads the current flags up the parent chain and does not use m_effectiveVisible, which is only
// as fresh as the last Update.
bool Asset::CalculateImmediateVisibility() const
{
    for (const Asset *asset = this; asset; asset = asset->GetParent()) {
        if (!asset->m_visible.GetRef())
            return false;
    }
    return true;
}

void Asset::OnLoad()
{
    // The result is not consulted, so onLoad fires even after a failed script; Behavior::OnLoad
    // stops in that case.
    RunScript();
    onLoad.invoke(m_scriptObject);
}

void Asset::OnUnload()
{
    onUnload.invoke(m_scriptObject);
}

bool Asset::InternalOnDetached()
{
    return true;
}

void Asset::RegisterScriptInstance(lua_State *, INamespace *nameSpace)
{
    m_scriptObject = CreateScriptObject();
    const Bstrlib::BString &name = m_instanceName.GetRef();
    if (name.length() != 0 && m_scriptObject.type && nameSpace) {
        // The name is remembered as registered: an asset registered as "a" and then renamed "b"
        // must still be taken out under "a".
        nameSpace->RegisterName(name, this);
        m_registeredName = name;
        m_registered = true;
    }
}

void Asset::UnregisterScriptInstance()
{
    UnregisterScriptInstanceImpl();
}

// Shared by detaching and the destructor. m_registered makes a second call harmless, so destroying
// an asset already detached does not unregister the name twice.
void Asset::UnregisterScriptInstanceImpl()
{
    if (m_registered) {
        if (INamespace *nameSpace = m_context.nameSpace.get())
            nameSpace->UnregisterName(m_registeredName, this);
        m_registered = false;
        m_registeredName = Bstrlib::BString();
    }
    m_scriptObject = lodrin::SwigScriptObject();
}

lodrin::SwigScriptObject Asset::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

bool Asset::RunScript()
{
    // Nothing to run needs no state: a clip's state may still be unmade.
    if (m_script.GetChunkSize() == 0 && m_script.GetRef().length() == 0)
        return true;
    return m_script.Run(GetLUAState(), GetScriptObject());
}

void Asset::OnInFrameChange(const int &) {}

} // namespace tavra
