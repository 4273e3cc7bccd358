#include "tavra/include/SceneGraphObject.h"

namespace tavra {

SceneGraphObject::SceneGraphObject()
{
    AddType(u"SceneGraphObject");
}

} // namespace tavra
