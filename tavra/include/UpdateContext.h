#pragma once

#include "tavra/include/TavraExport.h"

namespace tavra {

class Camera;
class DisplayList;
class TransformContext;

// The state of one update pass, handed down the tree by reference.
class TAVRA_API UpdateContext {
public:
    virtual ~UpdateContext() = default;

    TransformContext *Transform = nullptr;
    tavra::DisplayList *DisplayList = nullptr;
    tavra::Camera *Camera = nullptr;
    bool DefaultFocusApplied = false;
    // Set during a pass by whatever needs another frame; the movie reports it.
    bool UpdateRequested = false;
};

} // namespace tavra
