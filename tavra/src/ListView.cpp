/*
 * Registers the list view's type name on construction and wraps the object in a handle for
 * scripts.
 */
#include "tavra/include/ListView.h"

namespace tavra {

void *ListView::s_pvSwigType = nullptr;

ListView::ListView()
{
    AddType(GetType());
    SetTypeName(GetType());
}

ListView::~ListView() = default;

lodrin::SwigScriptObject ListView::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
