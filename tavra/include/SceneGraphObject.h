#pragma once
// The focus-capable asset. Only its type identity exists so far; focus, key
// routing and the focus events come with the focus model.
#include "tavra/include/Asset.h"

namespace tavra {

class TAVRA_API SceneGraphObject : public Asset {
public:
    SceneGraphObject();
};

} // namespace tavra
