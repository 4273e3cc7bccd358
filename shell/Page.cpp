/*
 * Holds a page's configured settings and its named component references, and puts those components
 * on screen and takes them off. The named Attach and Detach check the reference and record the
 * root component in it, while the static pair loads the library, places the component and undoes
 * both. A named Detach needs an earlier Attach of the same reference. UpdateVisibility mirrors a
 * persistent setting, and has to be called again after SetPath to follow the new path.
 */
#include "shell/Page.h"

#include "shell/ComponentReference.h"
#include "shell/ConfigurationDeserializer.h"
#include "shell/IScriptGlobal.h"
#include "shell/ShellHost.h"
#include "shell/ShellPath.h"
#include "foundation/CThreadDispatcher.h"
#include "tavra/include/Component.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"

#include <stdexcept>

namespace Trelin {

void *Page::s_pvSwigType = nullptr;

namespace {

tavra::Movie *MovieOf(tavra::Asset *asset) { return asset ? asset->GetMovie() : nullptr; }

tavra::Library *FindLibrary(const ComponentReference &reference, tavra::Movie *movie)
{
    tavra::LibraryManager *manager = movie ? movie->GetLibraryManager() : nullptr;
    return manager ? manager->GetLibrary(reference.GetPath(), false) : nullptr;
}

} // namespace

Page::Page() = default;

// The watched event holds a pointer to this page, so the connection has to end before the page
// does.
Page::~Page() { StopWatchingVisibility(); }

// Takes ownership of child in every case: a child of another type, or one whose name is already
// held, is destroyed on return, so the first reference of a name wins.
void Page::Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child)
{
    std::unique_ptr<IConfigurable> owned(child);
    if (type != ConfigurationType::ComponentReference)
        return;
    if (m_references.count(name))
        return;
    m_references.emplace(name, std::unique_ptr<ComponentReference>(static_cast<ComponentReference *>(owned.release())));
}

void Page::Accept(ConfigurationDeserializer &deserializer)
{
    deserializer.ReadPage(m_order, m_default, m_packageName, m_title, m_externalScriptPath, m_visibility);
    if (m_externalScriptPath.ToString().length() != 0)
        m_externalScriptPath = AbsoluteToProgram(m_externalScriptPath);
    deserializer.VisitChildren(*this);
}

ComponentReference *Page::GetComponentReference(const Bstrlib::BString &name) const
{
    auto found = m_references.find(name);
    return found == m_references.end() ? nullptr : found->second.get();
}

bool Page::ComponentExists(const Bstrlib::BString &name) const { return GetComponentReference(name) != nullptr; }

tavra::Component *Page::Attach(const Bstrlib::BString &name, tavra::Asset *parent)
{
    ComponentReference *reference = GetComponentReference(name);
    if (!reference)
        throw std::runtime_error("Page::Attach has no component reference of that name");
    if (reference->GetRootComponent())
        throw std::runtime_error("Page::Attach the component reference is attached already");
    if (!parent)
        throw std::runtime_error("Page::Attach was given no parent");
    // Created after the checks, so the throws above leave nothing to free. Until the parent takes
    // it, the catch below is what deletes it.
    auto *root = new tavra::Component();
    try {
        Attach(*reference, root, parent, nullptr);
    } catch (...) {
        // Once attached, it stays there and is the reference's, as a success would leave it.
        if (root->GetParent())
            reference->SetRootComponent(root);
        else
            delete root;
        throw;
    }
    reference->SetRootComponent(root);
    return root;
}

bool Page::Detach(const Bstrlib::BString &name, tavra::Asset *parent)
{
    ComponentReference *reference = GetComponentReference(name);
    if (!reference)
        throw std::runtime_error("Page::Detach has no component reference of that name");
    tavra::Component *root = reference->GetRootComponent();
    if (!root)
        throw std::runtime_error("Page::Detach the component reference is not attached");
    // Cleared before the component is destroyed, so the reference does not point at a dead
    // component and the name can be attached again.
    reference->SetRootComponent(nullptr);
    Detach(*reference, root, parent, nullptr);
    return true;
}

void Page::Attach(ComponentReference &reference, tavra::Component *root, tavra::Asset *parent, IScriptGlobal *global)
{
    tavra::Movie *movie = MovieOf(parent);
    // Loading comes before root is touched, so a failed load leaves root without a parent and the
    // caller can still delete it.
    tavra::Library *library = reference.Attach(movie);
    if (global && library->GetMovie())
        library->GetMovie()->OnConnectExternalLuaBindings.Connect(global, &IScriptGlobal::Publish);
    root->SetSmartComponent(reference.GetSmartComponent());
    root->SetIndependentNamespace(true);
    parent->Attach(root);
    root->SetComponentClipCharacter(library->GetName(), reference.GetComponentName());
    if (!root->IsCharacterBound())
        throw std::runtime_error("Page::Attach could not set the GizmoRoot character on the root component");
    movie->UpdateReset();
}

void Page::Detach(ComponentReference &reference, tavra::Component *root, tavra::Asset *parent, IScriptGlobal *global)
{
    // Found before root is destroyed, because without a parent root is the way to the movie that
    // holds the library.
    tavra::Movie *movie = MovieOf(parent);
    if (!movie)
        movie = root ? root->GetMovie() : nullptr;
    if (global) {
        if (tavra::Library *library = FindLibrary(reference, movie); library && library->GetMovie())
            library->GetMovie()->OnConnectExternalLuaBindings.Disconnect(global, &IScriptGlobal::Publish);
    }
    DestroyComponent(root, parent);
    if (tavra::LibraryManager *manager = movie ? movie->GetLibraryManager() : nullptr)
        manager->RemoveReferencedLibrary(reference.GetPath().ToString(lodrin::URLParts::All));
}

void Page::DestroyComponent(tavra::Component *root, tavra::Asset *parent)
{
    if (!root)
        return;
    if (!parent)
        parent = root->GetParent();
    // True from the parent means root is already out and can go at once. False means the removal
    // is still pending, so with a dispatcher the deletion is posted and an update requested.
    if (!parent || parent->Detach(root)) {
        delete root;
        return;
    }
    tavra::Movie *movie = parent->GetMovie();
    CThreadDispatcher *dispatcher = movie ? movie->GetDispatcher() : nullptr;
    if (dispatcher) {
        dispatcher->Post(0, [root] { delete root; });
        movie->RequestUpdate();
    } else {
        delete root;
    }
}

Bstrlib::BString Page::GetTitle() const
{
    ShellHost *host = ShellHost::Get();
    return host ? host->GetLocalizedString(m_title) : m_title;
}

void Page::StopWatchingVisibility()
{
    if (m_visibilityEvent)
        m_visibilityEvent->Disconnect(this, &Page::UpdateVisibility);
    m_visibilityEvent = nullptr;
}

void Page::UpdateVisibility()
{
    ShellHost *host = ShellHost::Get();
    if (!host)
        return;
    const Bstrlib::BString key = m_path.ToString() + u".hidden";
    const int value = host->GetPersistentIntSetting(key);
    // The event calls this method too, and with an unchanged key its connection is left alone. A
    // new path, or an event that could not be had earlier, leads to a fresh connection.
    if (!(key == m_visibilityKey) || !m_visibilityEvent) {
        StopWatchingVisibility();
        m_visibilityKey = key;
        m_visibilityEvent = host->GetPersistentSettingChangedEvent(key);
        if (m_visibilityEvent)
            m_visibilityEvent->Connect(this, &Page::UpdateVisibility);
    }
    // Just the value 1 hides, so 0 or 2 shows the page. The setting overrides the visibility read
    // by Accept: a page configured visible with a setting of 1 raises the event once, with false.
    const bool visible = value != 1;
    if (visible != m_visibility) {
        m_visibility = visible;
        OnVisibilityChanged.invoke(this, visible);
    }
}

} // namespace Trelin
