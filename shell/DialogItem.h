#pragma once
// An entry of a simple dialog's item tree; it owns its child items.
#include "foundation/BString.h"
#include "shell/IConfigurable.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace Trelin {

class DialogItemCollection;

class DialogItem : public IConfigurable {
public:
    DialogItem();
    ~DialogItem() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;
    // Creates an empty item of that name and registers it as a child.
    virtual void AddChild(const Bstrlib::BString &name);

    bool GetHasChildren() const noexcept { return m_children != nullptr; }
    Bstrlib::BString GetName() const { return m_name; }
    // The name it is registered under, given by the parent that registers it.
    void SetName(const Bstrlib::BString &name) { m_name = name; }
    // Localised through the application when it begins with "[[".
    Bstrlib::BString GetTitle() const;
    // Null while the item has no children.
    DialogItemCollection *GetChildren() const noexcept { return m_children.get(); }

    static void *s_pvSwigType;

private:
    boost::intrusive_ptr<DialogItemCollection> m_children;
    // The collection does not own the items.
    std::vector<std::unique_ptr<DialogItem>> m_owned;
    Bstrlib::BString m_name;
    Bstrlib::BString m_title;
};

} // namespace Trelin
