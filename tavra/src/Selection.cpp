/*
 * Moves the focus between objects and tells both sides. SetFocus only keeps m_focus and the
 * object's m_focusedBy list in step; Focus adds the checks, the cancellable event and the notices
 * around it.
 */
#include "tavra/include/Selection.h"

#include "tavra/include/SceneGraphObject.h"

#include <algorithm>
#include <memory>

template class lodrin::event<void(lodrin::SwigScriptObject, lodrin::SwigScriptObject, out_param<bool>)>;

namespace tavra {

void *Selection::s_pvSwigType = nullptr;

Selection::~Selection()
{
    SetFocus(nullptr);
}

void Selection::SetFocus(SceneGraphObject *object)
{
    if (m_focus && m_focus->m_focusedBy) {
        auto &by = *m_focus->m_focusedBy;
        by.erase(std::remove(by.begin(), by.end(), this), by.end());
    }
    m_focus = object;
    if (object) {
        if (!object->m_focusedBy)
            object->m_focusedBy = std::make_unique<std::vector<Selection *>>();
        object->m_focusedBy->push_back(this);
    }
}

bool Selection::Focus(SceneGraphObject *object, int direction)
{
    if (object && (object == m_focus || object->HasFocus()))
        return true;
    if (object && !object->AcceptsFocus())
        return false;

    SceneGraphObject *old = m_focus;
    if (old || object) {
        bool cancel = false;
        const lodrin::SwigScriptObject from = old ? old->GetScriptObject() : lodrin::SwigScriptObject();
        const lodrin::SwigScriptObject to = object ? object->GetScriptObject() : lodrin::SwigScriptObject();
        // Nothing has changed yet, so a handler that sets cancel leaves no state to undo.
        onFocusChange.invoke(from, to, out_param<bool>(&cancel));
        if (cancel)
            return false;
    }

    // Moved before the old object is told, so its focus-out handler already finds the new focus
    // here.
    SetFocus(object);
    if (old && old->HasFocus())
        old->NotifyFocusLost();
    // With a null object, false means that nothing holds the focus, not that clearing it failed.
    if (!object)
        return false;
    return object->AcceptFocus(static_cast<FocusMovedDirection::Value>(direction));
}

} // namespace tavra
