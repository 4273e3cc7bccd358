/*
 * Runs a library character's content as a movie clip inside a host movie. It remembers the movie
 * the character belongs to and takes its library and external Lua bindings from there, not from
 * the host. On attaching, the two flags decide how much of the host's script context it keeps.
 */
#include "tavra/include/ComponentClip.h"

#include "tavra/include/LibraryManager.h"
#include "tavra/include/Locale.h"
#include "tavra/include/Movie.h"

namespace tavra {

void *ComponentClip::s_pvSwigType = nullptr;

ComponentClip::ComponentClip(Movie *characterMovie, bool smartComponent, bool independentNamespace)
    : m_characterMovie(characterMovie), m_smartComponent(smartComponent), m_independentNamespace(independentNamespace)
{
    SetTypeName(GetType());
    AddType(GetType());
}

ComponentClip::~ComponentClip() = default;

bool ComponentClip::OnAttached(ObjectContext context)
{
    // The context is a by-value copy, so clearing it leaves the caller's alone. A smart component
    // drops state, state clip and namespace; an independent namespace alone drops only the
    // namespace and keeps the host's state.
    if (m_smartComponent) {
        context.state = nullptr;
        context.stateClip = nullptr;
    }
    if (m_smartComponent || m_independentNamespace)
        context.nameSpace.reset();
    // Texts of a library movie resolve through the host movie's locale.
    if (context.movie && m_characterMovie && context.movie != m_characterMovie)
        context.movie->GetLocale()->Link(m_characterMovie->GetLocale());
    return MovieClip::OnAttached(context);
}

Library *ComponentClip::GetLibrary()
{
    LibraryManager *manager = LibraryManager::Of(m_characterMovie);
    return manager ? manager->GetLibrary(m_characterMovie, false) : nullptr;
}

void ComponentClip::ConnectExternalLuaBindings(ObjectContext &context)
{
    if (m_characterMovie)
        m_characterMovie->OnConnectExternalLuaBindings.invoke(context.state);
}

bool ComponentClip::HasBindingsListeners(const ObjectContext &) const
{
    return m_characterMovie && m_characterMovie->OnConnectExternalLuaBindings.HasHandlers();
}

lodrin::SwigScriptObject ComponentClip::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
