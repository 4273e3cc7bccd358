/*
 * Creates and destroys the node that swallows mouse input beneath a dialog. Raise and Lower are a
 * pair: the caller keeps the pointer and hands it back once.
 */
#include "shell/DialogShield.h"

#include "tavra/include/Group.h"

namespace Trelin {

DialogShield::DialogShield() = default;

DialogShield::~DialogShield() = default;

DialogShield *DialogShield::Raise(tavra::Group *dock, tavra::Node *dialog)
{
    if (!dock || !dialog || dialog->GetParent() != dock)
        return nullptr;
    auto *shield = new DialogShield();
    if (dock->AttachBefore(dialog, shield))
        return shield;
    // The dock did not take it, so Lower is used just to delete it.
    Lower(dock, shield);
    return nullptr;
}

void DialogShield::Lower(tavra::Group *dock, DialogShield *shield)
{
    if (!shield)
        return;
    // Out of the dock's list (when it is there at all) before it goes.
    if (dock)
        dock->Detach(shield);
    delete shield;
}

bool DialogShield::ProcessMouseButton(tavra::MouseButtonEvent::Value, tavra::MouseButton::Value, const tavra::Point &)
{
    // True marks the event as taken.
    return true;
}

void DialogShield::ProcessMouseMove(tavra::MouseButton::Value, const tavra::Point &) {}

} // namespace Trelin
