/*
 * Gives a scene its type name and wraps it for scripts under its own script type.
 */
#include "tavra/include/Scene.h"

namespace tavra {

void *Scene::s_pvSwigType = nullptr;

Scene::Scene()
{
    SetTypeName(u"Scene");
    AddType(u"Scene");
}

Scene::~Scene() = default;

lodrin::SwigScriptObject Scene::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
