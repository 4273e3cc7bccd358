#pragma once
// The asset that takes part in focus: its has-focus flag, the focus-in and
// focus-out events, key routing up the tree, the four directional neighbours, and
// the notifications that keep ancestor clips informed of which descendant holds
// the focus. The movie's Selection performs every move; this is what the objects
// do when asked.
#include "foundation/SwigValueCache.h"
#include "tavra/include/Asset.h"
#include "tavra/include/FocusMovedDirection.h"
#include "tavra/include/InputTypes.h"
#include "tavra/include/Key.h"
#include "tavra/include/TavraExport.h"

#include <memory>
#include <vector>

namespace tavra {

class Selection;

class TAVRA_API SceneGraphObject : public Asset {
public:
    SceneGraphObject();
    // A blank object, as Asset's copy: fresh focus events, no type added.
    SceneGraphObject(const SceneGraphObject &other);
    ~SceneGraphObject() override;

    // Passed unchanged to the nearest focus ancestor; false without one.
    virtual bool ProcessKey(KeyboardEvent::Value event, Key &key);
    // A descendant took the focus: passed up as (this, focused).
    virtual void NotifyChildHasFocus(SceneGraphObject *child, SceneGraphObject *focused);
    // The focused descendant is leaving: take the focus here, else ask further up.
    // True when someone took it.
    virtual bool NotifyChildOrphaningFocus(SceneGraphObject *child, SceneGraphObject *focused);
    // Called by the selection on the object that had the focus.
    virtual void NotifyFocusLost();
    // Asks the movie's selection to move the focus here; false when not attached
    // to a clip of a movie.
    virtual bool Focus(FocusMovedDirection::Value direction);
    virtual bool Focus();
    virtual bool AcceptsFocus();
    // Called by the selection after it made this object the focused one.
    virtual bool AcceptFocus(FocusMovedDirection::Value direction);
    // The directional neighbours; none here.
    virtual SceneGraphObject *GetLeftFocus();
    virtual SceneGraphObject *GetRightFocus();
    virtual SceneGraphObject *GetUpFocus();
    virtual SceneGraphObject *GetDownFocus();

    bool HasFocus() const noexcept { return m_hasFocus; }
    // The first neighbour along the direction that accepts the focus; null when the
    // walk ends at a missing neighbour or comes back to an object it has seen.
    SceneGraphObject *FindFocusLeft();
    SceneGraphObject *FindFocusRight();
    SceneGraphObject *FindFocusUp();
    SceneGraphObject *FindFocusDown();

    // The first ancestor, starting with the parent, that is a scene graph object.
    SceneGraphObject *GetFocusAncestor() const;

    lodrin::detail::ILuaEvent &GetOnFocusIn() noexcept { return onFocusIn; }
    lodrin::detail::ILuaEvent &GetOnFocusOut() noexcept { return onFocusOut; }

    // Each fired with the object's script object.
    ScriptEvent onFocusIn;
    ScriptEvent onFocusOut;

    static void *s_pvSwigType;

    // The object's script value, kept while the object lives: a row's script is
    // run with the row as `this`, and walks the row's nodes, each time the row
    // loads, and a list reuses its rows.
    lodrin::swig::ValueCache &GetKeptValue() noexcept { return m_keptValue; }
    // Pushes the script value of `value`: the one the object keeps for a scene
    // graph object the script does not own, else a new one; nil for no object.
    static void PushScriptValue(lua_State *L, const lodrin::SwigScriptObject &value);

protected:
    // Gives the focus away when the focused object leaves the tree.
    bool InternalOnDetached() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    friend class Selection;

    SceneGraphObject *FindFocus(SceneGraphObject *(SceneGraphObject::*neighbour)());

    bool m_hasFocus = false;
    // Beside the flag, in space the object has anyway.
    lodrin::swig::ValueCache m_keptValue;
    // The selections whose focus this object is, so that none keeps pointing at
    // it once it is gone (scripts can focus objects they own and drop). Made when
    // the object is first focused: most never are.
    std::unique_ptr<std::vector<Selection *>> m_focusedBy;
};

} // namespace tavra
