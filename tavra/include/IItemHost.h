#pragma once
// The face a list view shows its generator and its layout: they put nodes into
// the scene through it, learn the visible size, reach the view's node and its
// movie's dispatcher, and ask for frames. Neither knows the view's class.
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

class CThreadDispatcher;

namespace tavra {

class Node;

class TAVRA_API IItemHost {
public:
    virtual ~IItemHost() = default;

    // A null node is ignored by both.
    virtual void HostItem(Node *node) = 0;
    virtual void UnhostItem(Node *node) = 0;
    // The visible size in scene units (x wide, y tall).
    virtual Vector3F GetViewport() = 0;
    virtual Node *GetHostObject() = 0;
    // Asks the movie for a frame; nothing while the view belongs to no movie.
    virtual void RequestUpdate() = 0;
    // Only valid while the view belongs to a movie.
    virtual CThreadDispatcher *GetDispatcher() = 0;

    static void *s_pvSwigType;
};

} // namespace tavra
