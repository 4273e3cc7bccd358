#pragma once
// The object that holds a movie's keyboard focus. Every focus move goes through
// Focus, whose change event lets handlers veto the move.
#include "foundation/Event.h"
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/Asset.h"
#include "tavra/include/TavraExport.h"

extern template class TAVRA_API lodrin::event<void(lodrin::SwigScriptObject, lodrin::SwigScriptObject, out_param<bool>)>;

namespace tavra {

class SceneGraphObject;

class TAVRA_API Selection {
public:
    // Old focus, new focus (empty script objects for none), and the cancel flag.
    using FocusChangeEvent = lodrin::event<void(lodrin::SwigScriptObject, lodrin::SwigScriptObject, out_param<bool>)>;

    Selection() = default;
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;
    ~Selection();

    // Moves the focus to the object (null: to nothing). True when the object has
    // the focus afterwards; false when it refuses it, a handler vetoes the move,
    // or the object is null. `direction` is a FocusMovedDirection value.
    bool Focus(SceneGraphObject *object, int direction);
    SceneGraphObject *GetFocus() const noexcept { return m_focus; }

    lodrin::detail::ILuaEvent &GetOnFocusChange() noexcept { return onFocusChange; }

    FocusChangeEvent onFocusChange;

    static void *s_pvSwigType;

private:
    void SetFocus(SceneGraphObject *object);
    friend class SceneGraphObject;

    // Not owned; a focused object that is destroyed clears it.
    SceneGraphObject *m_focus = nullptr;
};

} // namespace tavra
