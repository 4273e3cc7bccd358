#pragma once
// A dialog that also carries a tree of titled items for its scripts to show.
#include "shell/Dialog.h"

#include <memory>

namespace Trelin {

class DialogItem;

class SimpleDialog : public Dialog {
public:
    SimpleDialog();
    ~SimpleDialog() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    DialogType GetType() const override { return DialogType::Simple; }

    // Null when the document gave none.
    DialogItem *GetRootItem() const noexcept { return m_rootItem.get(); }

private:
    std::unique_ptr<DialogItem> m_rootItem;
};

} // namespace Trelin
