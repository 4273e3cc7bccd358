#pragma once
// A node of the dialog tree: dialogs (simple ones included) and child groups by name.
#include "foundation/BString.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

#include <map>
#include <memory>

namespace Trelin {

class Dialog;

class DialogGroup : public IConfigurable {
public:
    using DialogsByName = std::map<Bstrlib::BString, std::unique_ptr<Dialog>>;
    using GroupsByName = std::map<Bstrlib::BString, std::unique_ptr<DialogGroup>>;

    DialogGroup();
    ~DialogGroup() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    lodrin::URL GetPath() const { return m_path; }
    // Sets the path and passes it down to the children already registered.
    void SetPath(const lodrin::URL &path);

    // Null when absent.
    Dialog *FindDialog(const Bstrlib::BString &name) const;
    DialogGroup *FindGroup(const Bstrlib::BString &name) const;
    const DialogsByName &GetDialogsByName() const noexcept { return m_dialogsByName; }
    const GroupsByName &GetGroupsByName() const noexcept { return m_groupsByName; }

private:
    lodrin::URL m_path;
    DialogsByName m_dialogsByName;
    GroupsByName m_groupsByName;
};

} // namespace Trelin
