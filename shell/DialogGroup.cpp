/*
 * Builds the dialog tree and keeps each node's path in step with its place in it. Children arrive
 * through Register, are stored by name and get the group's path plus that name; SetPath repeats
 * this for the whole subtree.
 */
#include "shell/DialogGroup.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/Dialog.h"

namespace Trelin {

namespace {

lodrin::URL Child(const lodrin::URL &path, const Bstrlib::BString &name)
{
    lodrin::URL child(path);
    child.AppendToPath(name);
    return child;
}

} // namespace

DialogGroup::DialogGroup() = default;

DialogGroup::~DialogGroup() = default;

void DialogGroup::Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child)
{
    // A child that is not stored, because of its kind or a name already in use, is deleted on
    // return.
    std::unique_ptr<IConfigurable> owned(child);
    if (type == ConfigurationType::Dialog || type == ConfigurationType::SimpleDialog) {
        if (m_dialogsByName.count(name))
            return;
        auto *dialog = static_cast<Dialog *>(owned.release());
        dialog->SetPath(Child(m_path, name));
        m_dialogsByName.emplace(name, std::unique_ptr<Dialog>(dialog));
    } else if (type == ConfigurationType::DialogGroup) {
        if (m_groupsByName.count(name))
            return;
        auto *group = static_cast<DialogGroup *>(owned.release());
        // A group is read before it is registered, so its own children were given paths without
        // the groups above. Setting the path here passes the corrected one down to them.
        group->SetPath(Child(m_path, name));
        m_groupsByName.emplace(name, std::unique_ptr<DialogGroup>(group));
    }
}

void DialogGroup::Accept(ConfigurationDeserializer &deserializer) { deserializer.VisitChildren(*this); }

void DialogGroup::SetPath(const lodrin::URL &path)
{
    m_path = path;
    for (auto &[name, dialog] : m_dialogsByName)
        dialog->SetPath(Child(m_path, name));
    for (auto &[name, group] : m_groupsByName)
        group->SetPath(Child(m_path, name));
}

Dialog *DialogGroup::FindDialog(const Bstrlib::BString &name) const
{
    auto found = m_dialogsByName.find(name);
    return found == m_dialogsByName.end() ? nullptr : found->second.get();
}

DialogGroup *DialogGroup::FindGroup(const Bstrlib::BString &name) const
{
    auto found = m_groupsByName.find(name);
    return found == m_groupsByName.end() ? nullptr : found->second.get();
}

} // namespace Trelin
