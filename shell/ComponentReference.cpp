/*
 * Reads a reference to a movie's component from configuration and, on request, turns it into a
 * library of the running movie. Accept fills in the path and names; Attach then uses that path
 * first to find a library already entered and otherwise to load the movie and enter it.
 */
#include "shell/ComponentReference.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/ShellHost.h"
#include "shell/ShellPath.h"
#include "tavra/include/Component.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"

#include <stdexcept>

namespace Trelin {

// A root component is always attached, and its parent owns it.
ComponentReference::~ComponentReference() = default;

// A reference keeps no children, but the caller has given up ownership, so the child is deleted
// here or it would leak.
void ComponentReference::Register(ConfigurationType, const Bstrlib::BString &, IConfigurable *child) { delete child; }

void ComponentReference::Accept(ConfigurationDeserializer &deserializer)
{
    deserializer.ReadComponentReference(m_path, m_componentName, m_smartComponent);
    // Attach uses this path both as the lookup key and as the file to load, so it is made absolute
    // once, here.
    m_path = AbsoluteToProgram(m_path);
}

tavra::Library *ComponentReference::Attach(tavra::Movie *movie)
{
    tavra::LibraryManager *manager = movie ? movie->GetLibraryManager() : nullptr;
    if (!manager)
        throw std::runtime_error("Trelin::ComponentReference::Attach could not load it's referenced movie.");
    if (tavra::Library *library = manager->GetLibrary(m_path, true))
        return library;

    boost::intrusive_ptr<tavra::Movie> referenced;
    ShellHost *host = ShellHost::Get();
    // The parameters are defaults for the request's URL, not part of the file.
    const lodrin::URL file(m_path.ToString(lodrin::URLParts::Parameters));
    // A missing host, a failed load and a null movie all end in the same exception text.
    if (!host || !host->CreateMovie(file, false, referenced) || !referenced)
        throw std::runtime_error("Trelin::ComponentReference::Attach could not load it's referenced movie.");
    if (!manager->AddReferencedLibrary(referenced.get()))
        throw std::runtime_error("Trelin::ComponentReference::Attach could not load it's referenced movie.");
    tavra::Library *library = manager->GetLibrary(referenced.get(), false);
    if (!library)
        throw std::runtime_error("Trelin::ComponentReference::Attach could not load it's referenced movie.");
    return library;
}

} // namespace Trelin
