#pragma once
// What every layout of a list view does: scrolling, momentum, focus and keys,
// jumps. Sizes, offsets and momentum are scene units (y up); momentum is a
// velocity per update, one update per rendered frame.
#include "tavra/include/FocusMovedDirection.h"
#include "tavra/include/InputTypes.h"
#include "tavra/include/Key.h"
#include "tavra/include/ListAlignment.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace tavra {

class SceneGraphObject;
class UpdateContext;

class TAVRA_API ILayout {
public:
    virtual ~ILayout() = default;

    // One frame of layout work; the list view calls it at the start of its update.
    virtual bool Update() = 0;
    // Updates the realised item nodes in the order the layout draws them.
    virtual void UpdateChildren(UpdateContext &context) = 0;
    virtual bool GetAllowScrollToEnd() = 0;
    virtual void SetAllowScrollToEnd(bool allow) = 0;
    virtual void ResetScrolling() = 0;
    virtual bool SupportsRelativeScrolling() = 0;
    virtual void ApplyScrollDelta(const Vector3F &delta) = 0;
    virtual bool SupportsAbsoluteScrolling() = 0;
    virtual Vector3F GetScrollOffset() = 0;
    virtual void SetScrollOffset(const Vector3F &offset) = 0;
    virtual bool SupportsMomentum() = 0;
    virtual void ApplyMomentum(const Vector3F &velocity) = 0;
    virtual Vector3F GetMomentum() = 0;
    virtual void ClearMomentum() = 0;
    virtual void EnableMomentum() = 0;
    virtual void DisableMomentum() = 0;
    virtual bool IsScrolling() = 0;
    virtual bool AcceptsFocus() = 0;
    virtual bool AcceptFocus(FocusMovedDirection::Value direction) = 0;
    virtual void NotifyChildHasFocus(SceneGraphObject *child) = 0;
    virtual bool ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key) = 0;
    virtual void JumpToIndex(int index, int alignment, int options) = 0;
    virtual void JumpToIndex(int index) { JumpToIndex(index, ListAlignment::ClosestVertical, ListAlignmentOptions::Snap); }
    virtual void JumpToFirstVisible() = 0;
    virtual bool GetDisableVirtualization() = 0;
    virtual void SetDisableVirtualization(bool disable) = 0;
};

} // namespace tavra
