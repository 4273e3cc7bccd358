/*
 * Places a clip made from a library character into the scene tree. The character comes from a
 * direct pointer or from the library binding, the direct one winning, and GetComponentClip builds
 * the clip on first need and caches it. Playback, rendering, updates and focus are passed on to
 * that clip. Rebinding ends in AfterRebind, which drops the cached clip and attaches a new one
 * while the component has a parent.
 */
#include "tavra/include/Component.h"

#include "tavra/include/ComponentClip.h"
#include "tavra/include/Debug.h"
#include "tavra/include/IVisitor.h"
#include "tavra/include/NameHash.h"

namespace tavra {

void *Component::s_pvSwigType = nullptr;

Component::Component()
{
    SetTypeName(GetType());
    AddType(GetType());
    m_smartComponent.SetAnimatable(false);
    m_independentNamespace.SetAnimatable(false);
    GetPropertyList()->Add(NameHash(u"Smart Component"), &m_smartComponent);
    GetPropertyList()->Add(NameHash(u"Independent Namespace"), &m_independentNamespace);
}

Component::Component(const Component &other) : Node(other) {}

Component::~Component()
{
    m_clip.reset();
}

// Gives null when no character is bound or no clip could be made; a failure is not remembered, so
// the next call tries again. Both properties are read only at creation, so changing them later
// does not reach a clip already made.
MovieClip *Component::GetComponentClip()
{
    if (m_clip)
        return m_clip.get();
    ComponentClipCharacter *character = m_directCharacter
                                            ? static_cast<ComponentClipCharacter *>(m_directCharacter.get())
                                            : nullptr;
    if (!character) {
        if (!m_ComponentClip.IsInitialized()) {
            TAVRA_ASSERT(m_ComponentClip.IsInitialized());
            return nullptr;
        }
        character = m_ComponentClip.Get();
    }
    m_clip.reset(character->CreateInstance(m_smartComponent.GetRef(), m_independentNamespace.GetRef()));
    return m_clip.get();
}

lodrin::SwigScriptObject Component::GetComponentClipLUA()
{
    MovieClip *clip = GetComponentClip();
    return clip ? clip->GetScriptObject() : lodrin::SwigScriptObject();
}

ComponentClipCharacter *Component::GetCharacter() const
{
    if (m_directCharacter)
        return static_cast<ComponentClipCharacter *>(m_directCharacter.get());
    return m_ComponentClip.Get();
}

bool Component::SetComponentClipCharacter(ComponentClipCharacter *character)
{
    // Empties the library binding so that only the direct one counts; null unbinds.
    m_ComponentClip.Set(static_cast<Movie *>(nullptr), Bstrlib::BString(), -1);
    m_directCharacter = character;
    // Reporting an unbinding here would make AfterRebind clear the pointer just stored, so both
    // flags stay false, even for a null character.
    AfterRebind(false, false);
    return true;
}

// An empty library name or a negative id is an explicit unbinding and clears a direct character
// too. The result is true even when the lookup finds nothing, so it does not tell whether a
// character is bound.
bool Component::SetComponentClipCharacter(const Bstrlib::BString &libraryName, int id)
{
    const bool bound = m_ComponentClip.Set(GetMovie(), libraryName, id);
    AfterRebind(bound, libraryName.length() == 0 || id < 0);
    return true;
}

bool Component::SetComponentClipCharacter(const Bstrlib::BString &libraryName, const Bstrlib::BString &characterName)
{
    const bool bound = m_ComponentClip.Set(GetMovie(), libraryName, characterName);
    AfterRebind(bound, libraryName.length() == 0 || characterName.length() == 0);
    return true;
}

bool Component::SetComponentClipCharacter(const Bstrlib::BString &characterName)
{
    const bool bound = m_ComponentClip.Set(GetMovieClip(), characterName);
    AfterRebind(bound, characterName.length() == 0);
    return true;
}

void Component::AfterRebind(bool bound, bool unbound)
{
    // A library binding or an explicit unbinding replaces a direct character; a
    // lookup that found nothing leaves it.
    if ((bound && m_ComponentClip.IsInitialized()) || unbound)
        m_directCharacter.reset();
    // The old clip has to go first, or GetComponentClip below would return it instead of building
    // one from the new character.
    DropClip();
    // Without a parent the new clip waits for OnAttached.
    if (!GetParent() || !IsCharacterBound())
        return;
    ObjectContext context;
    context.parent = this;
    context.movie = GetMovie();
    context.clip = GetMovieClip();
    // A state that the owning clip has not made yet stays to be made on need.
    context.state = GetContext().state;
    context.stateClip = GetContext().stateClip;
    context.nameSpace = GetNamespace();
    if (MovieClip *clip = GetComponentClip())
        clip->OnAttached(context);
}

void Component::DropClip()
{
    if (!m_clip)
        return;
    // An attached clip's nodes sit in the movie's listener lists and selection;
    // they must leave them before they are deleted.
    if (m_clip->GetParent())
        m_clip->OnDetached();
    m_clip.reset();
}

void Component::Play()
{
    if (MovieClip *clip = GetComponentClip())
        clip->Play();
}

void Component::Stop()
{
    if (MovieClip *clip = GetComponentClip())
        clip->Stop();
}

void Component::PlayAll()
{
    if (MovieClip *clip = GetComponentClip()) {
        clip->Play();
        clip->PlayAll();
    }
    Node::PlayAll();
}

void Component::StopAll()
{
    if (MovieClip *clip = GetComponentClip()) {
        clip->Stop();
        clip->StopAll();
    }
    Node::StopAll();
}

void Component::SetFrameAll(int frame)
{
    if (MovieClip *clip = GetComponentClip())
        clip->SetFrameAll(frame);
    Node::SetFrameAll(frame);
}

void Component::Render(RenderContext *context)
{
    if (MovieClip *clip = GetComponentClip())
        clip->Render(context);
}

bool Component::Detach(Asset *child)
{
    if (Node::Detach(child))
        return true;
    // Asks m_clip and not GetComponentClip, so that a removal does not build a clip just to search
    // it.
    return m_clip && m_clip->Detach(child);
}

bool Component::OnAttached(ObjectContext context)
{
    if (IsCharacterBound()) {
        // The clip gets a copy with this component as parent, while Node below still receives the
        // outer parent.
        ObjectContext inner = context;
        inner.parent = this;
        if (MovieClip *clip = GetComponentClip())
            clip->OnAttached(inner);
    }
    return Node::OnAttached(context);
}

bool Component::InternalOnDetached()
{
    // Uses m_clip directly, so detaching builds nothing, and skips a clip that is not attached.
    if (IsCharacterBound() && m_clip && m_clip->GetParent())
        m_clip->OnDetached();
    return Node::InternalOnDetached();
}

bool Component::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    if (!m_ComponentClip.Load(node, movie))
        return false;
    // GetComponentClip prefers a direct character, so an old one would hide the binding just
    // loaded.
    if (m_ComponentClip.IsInitialized())
        m_directCharacter.reset();
    return Node::Load(node, movie);
}

void Component::Visit(IVisitor *visitor)
{
    if (visitor)
        visitor->Visit(this);
}

bool Component::HandlesMouse()
{
    return false;
}

bool Component::HandlesSwipe()
{
    return false;
}

void Component::UpdateContent(UpdateContext &context)
{
    if (MovieClip *clip = GetComponentClip())
        clip->Update(context);
}

bool Component::AcceptsFocus()
{
    if (Node::AcceptsFocus())
        return true;
    MovieClip *clip = GetComponentClip();
    return clip && clip->AcceptsFocus();
}

bool Component::AcceptFocus(FocusMovedDirection::Value direction)
{
    // Node's version is named outright: the override above also answers true on the clip's behalf,
    // and the component could then take the focus itself instead of passing it to the clip.
    if (Node::AcceptsFocus() && SceneGraphObject::AcceptFocus(direction))
        return true;
    MovieClip *clip = GetComponentClip();
    return clip && clip->Focus(direction);
}

void Component::NotifyChildHasFocus(SceneGraphObject *, SceneGraphObject *)
{
    // Both arguments become this component, so the base class sees it and not the node inside its
    // clip.
    SceneGraphObject::NotifyChildHasFocus(this, this);
}

bool Component::NotifyChildOrphaningFocus(SceneGraphObject *, SceneGraphObject *)
{
    return SceneGraphObject::NotifyChildOrphaningFocus(this, this);
}

lodrin::SwigScriptObject Component::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
