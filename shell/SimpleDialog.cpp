/*
 * Takes ownership of a registered dialog item as the root and leaves every other configuration
 * type to the base dialog.
 */
#include "shell/SimpleDialog.h"

#include "shell/DialogItem.h"

namespace Trelin {

SimpleDialog::SimpleDialog() = default;

SimpleDialog::~SimpleDialog() = default;

void SimpleDialog::Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child)
{
    if (type != ConfigurationType::DialogItem) {
        Dialog::Register(type, name, child);
        return;
    }
    auto *item = static_cast<DialogItem *>(child);
    item->SetName(name);
    // A second item replaces the first and destroys it.
    m_rootItem.reset(item);
}

} // namespace Trelin
