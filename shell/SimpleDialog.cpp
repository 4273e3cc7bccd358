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
    m_rootItem.reset(static_cast<DialogItem *>(child));
}

} // namespace Trelin
