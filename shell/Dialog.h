/*
 * Holds what the configuration says about one dialog. The deserializer supplies the package name
 * and references through Accept and Register, while the path comes from the group that registers
 * the dialog.
 */
#pragma once
// A dialog declared in the configuration: its visual is the component reference
// named "dialogItem".
#include "foundation/BString.h"
#include "shell/DialogTypes.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

#include <map>
#include <memory>

namespace Trelin {

class ComponentReference;

class Dialog : public IConfigurable {
public:
    using ComponentReferences = std::map<Bstrlib::BString, std::unique_ptr<ComponentReference>>;

    Dialog();
    // Defined in the source file, where ComponentReference is complete, as the map's unique_ptr
    // needs for deletion.
    ~Dialog() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;
    virtual DialogType GetType() const { return DialogType::Custom; }

    // Empty until the dialog is registered with a group, and set anew when a group above it moves.
    lodrin::URL GetPath() const { return m_path; }
    void SetPath(const lodrin::URL &path) { m_path = path; }
    const Bstrlib::BString &GetPackageName() const noexcept { return m_packageName; }
    // Null when absent.
    ComponentReference *GetComponentReference(const Bstrlib::BString &name) const;
    const ComponentReferences &GetComponentReferences() const noexcept { return m_references; }

    static void *s_pvSwigType;

private:
    lodrin::URL m_path;
    Bstrlib::BString m_packageName;
    ComponentReferences m_references;
};

} // namespace Trelin
