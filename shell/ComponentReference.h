#pragma once
// A reference from a page or dialog to one character of a movie file's library:
// attaching it makes a root component under a group of the running movie, with
// the referenced movie loaded (and counted) as a library.
#include "foundation/BString.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

namespace tavra {
class Component;
class Library;
class Movie;
} // namespace tavra

namespace Trelin {

class ComponentReference : public IConfigurable {
public:
    ComponentReference() = default;
    ~ComponentReference() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    // The library of the referenced movie in movie's library manager, with one more
    // reference; loaded and entered on first use. Throws std::runtime_error
    // "Trelin::ComponentReference::Attach could not load it's referenced movie.".
    tavra::Library *Attach(tavra::Movie *movie);

    const lodrin::URL &GetPath() const noexcept { return m_path; }
    void SetPath(const lodrin::URL &path) { m_path = path; }
    const Bstrlib::BString &GetComponentName() const noexcept { return m_componentName; }
    void SetComponentName(const Bstrlib::BString &name) { m_componentName = name; }
    bool GetSmartComponent() const noexcept { return m_smartComponent; }
    void SetSmartComponent(bool smart) noexcept { m_smartComponent = smart; }

    // The component a script attached through Page::Attach (its parent owns it); null when none.
    tavra::Component *GetRootComponent() const noexcept { return m_rootComponent; }
    void SetRootComponent(tavra::Component *component) noexcept { m_rootComponent = component; }

private:
    lodrin::URL m_path;
    Bstrlib::BString m_componentName;
    tavra::Component *m_rootComponent = nullptr;
    bool m_smartComponent = false;
};

} // namespace Trelin
