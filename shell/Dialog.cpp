/*
 * Fills a dialog from its configuration element: Accept reads the package name, then has the
 * children visited, which come back through Register.
 */
#include "shell/Dialog.h"

#include "shell/ComponentReference.h"
#include "shell/ConfigurationDeserializer.h"

namespace Trelin {

void *Dialog::s_pvSwigType = nullptr;

Dialog::Dialog() = default;

Dialog::~Dialog() = default;

void Dialog::Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child)
{
    // Owned at once, so a child of another kind or with a name already taken is deleted on return;
    // the first one wins.
    std::unique_ptr<IConfigurable> owned(child);
    if (type != ConfigurationType::ComponentReference || m_references.count(name))
        return;
    m_references.emplace(name, std::unique_ptr<ComponentReference>(static_cast<ComponentReference *>(owned.release())));
}

void Dialog::Accept(ConfigurationDeserializer &deserializer)
{
    deserializer.ReadPackageName(m_packageName);
    deserializer.VisitChildren(*this);
}

ComponentReference *Dialog::GetComponentReference(const Bstrlib::BString &name) const
{
    auto found = m_references.find(name);
    return found == m_references.end() ? nullptr : found->second.get();
}

} // namespace Trelin
