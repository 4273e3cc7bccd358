/*
 * Records GetType() as the view's type and type name, and wraps the view for scripts under its own
 * script type.
 */
#include "tavra/include/SequentialListView.h"

namespace tavra {

void *SequentialListView::s_pvSwigType = nullptr;

SequentialListView::SequentialListView()
{
    AddType(GetType());
    SetTypeName(GetType());
}

SequentialListView::~SequentialListView() = default;

lodrin::SwigScriptObject SequentialListView::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
