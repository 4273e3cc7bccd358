/*
 * Defines a Node subclass that registers the type name "Group" and can wrap itself for scripts.
 */
#include "tavra/include/Group.h"

namespace tavra {

void *Group::s_pvSwigType = nullptr;

Group::Group()
{
    SetTypeName(u"Group");
    AddType(u"Group");
}

Group::Group(const Group &other) : Node(other) {}

Group::~Group() = default;

lodrin::SwigScriptObject Group::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
