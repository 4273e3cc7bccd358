#pragma once
// What keeps a dialog modal: an invisible node in the modal dock right below the
// dialog's own component. The engine offers a press to the nodes drawn last first,
// so the dialog's nodes see it before the shield, and the shield takes whatever they
// leave: a tap outside the dialog reaches nothing beneath it (the page, or an older
// dialog), however large the dialog's own pictures are.
#include "tavra/include/Node.h"

namespace tavra {
class Group;
}

namespace Trelin {

class DialogShield : public tavra::Node {
public:
    DialogShield();
    ~DialogShield() override;

    // A shield put into the dock right before the dialog's component; null when the
    // component is not in the dock.
    static DialogShield *Raise(tavra::Group *dock, tavra::Node *dialog);
    // Takes the shield out of the dock and destroys it (nothing for null).
    static void Lower(tavra::Group *dock, DialogShield *shield);

    bool HandlesMouse() override { return true; }
    bool HandlesSwipe() override { return false; }
    // Every press and release ends here.
    bool ProcessMouseButton(tavra::MouseButtonEvent::Value event, tavra::MouseButton::Value button,
                            const tavra::Point &point) override;
    void ProcessMouseMove(tavra::MouseButton::Value button, const tavra::Point &point) override;
};

} // namespace Trelin
