#pragma once
// One screen of the shell: a named place in the page tree whose look is a
// component of a movie library. Its visibility follows the persistent setting
// "<path>.hidden" (1 hides it) once its path is assigned.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

#include <map>
#include <memory>

namespace tavra {
class Asset;
class Component;
} // namespace tavra

namespace Trelin {

class ComponentReference;
class IScriptGlobal;

class Page : public IConfigurable {
public:
    using ComponentReferences = std::map<Bstrlib::BString, std::unique_ptr<ComponentReference>>;

    Page();
    ~Page() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    // Script attach: makes the named reference's component (owned by the reference),
    // attaches it at the end of parent's children and returns it. Throws
    // std::runtime_error for a name the page does not hold or a reference that is
    // attached already, and the errors of the shared attach below.
    tavra::Component *Attach(const Bstrlib::BString &name, tavra::Asset *parent);
    // Script detach: detaches, releases the library, destroys the component; true.
    // Throws std::runtime_error for an unknown name or a reference with no component.
    bool Detach(const Bstrlib::BString &name, tavra::Asset *parent);
    bool ComponentExists(const Bstrlib::BString &name) const;
    // Null when the page has no reference of that name.
    ComponentReference *GetComponentReference(const Bstrlib::BString &name) const;

    // The shared attach core of pages, navigation requests and dialog requests.
    // Attach throws std::runtime_error "Trelin::ComponentReference::Attach could not
    // load it's referenced movie." or "Page::Attach could not set the GizmoRoot
    // character on the root component" (the component then stays attached, owned
    // by parent). With a global, every script state the referenced movie creates
    // gets it.
    static void Attach(ComponentReference &reference, tavra::Component *root, tavra::Asset *parent,
                       IScriptGlobal *global);
    // Detaches root from parent and destroys it, then drops the library reference
    // the attach took (the component goes first: its clip refers to that library).
    static void Detach(ComponentReference &reference, tavra::Component *root, tavra::Asset *parent,
                       IScriptGlobal *global);
    // Takes root out of parent and destroys it; a removal the engine must defer
    // (parent's children are updating) destroys it at the movie's next pass.
    static void DestroyComponent(tavra::Component *root, tavra::Asset *parent);

    lodrin::URL GetPath() const { return m_path; }
    void SetPath(const lodrin::URL &path) { m_path = path; }
    lodrin::URL GetExternalScriptPath() const { return m_externalScriptPath; }
    // Localised through the application when it begins with "[[".
    Bstrlib::BString GetTitle() const;
    const Bstrlib::BString &GetRawTitle() const noexcept { return m_title; }
    bool GetVisibility() const noexcept { return m_visibility; }
    unsigned int GetOrder() const noexcept { return m_order; }
    bool IsDefault() const noexcept { return m_default; }
    const Bstrlib::BString &GetPackageName() const noexcept { return m_packageName; }
    const ComponentReferences &GetComponentReferences() const noexcept { return m_references; }

    // Reads the ".hidden" setting of the page's path, keeps watching it, and raises
    // OnVisibilityChanged when the visibility changes.
    void UpdateVisibility();

    // (page, new visibility)
    lodrin::event<void(Page *, bool)> OnVisibilityChanged;

    lodrin::detail::ILuaEvent &GetOnVisibilityChanged() noexcept { return OnVisibilityChanged; }

    static void *s_pvSwigType;

private:
    void StopWatchingVisibility();

    lodrin::URL m_path;
    unsigned int m_order = 0;
    bool m_default = false;
    bool m_visibility = true;
    Bstrlib::BString m_packageName;
    Bstrlib::BString m_title;
    lodrin::URL m_externalScriptPath;
    ComponentReferences m_references;
    // The setting watched for the visibility, and its change event.
    Bstrlib::BString m_visibilityKey;
    lodrin::event<void()> *m_visibilityEvent = nullptr;
};

} // namespace Trelin
