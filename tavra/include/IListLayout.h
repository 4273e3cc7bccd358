#pragma once
// The layout of a ListView, over a random-access item generator.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/ILayout.h"

namespace tavra {

class IItemGenerator;
class IItemHost;

class TAVRA_API IListLayout : public ILayout {
public:
    using ILayout::JumpToIndex;

    virtual bool IsInitialized() = 0;
    // Binds the view's generator and host face; a bound layout is finalised first.
    virtual void Initialize(IItemGenerator *generator, IItemHost *host) = 0;
    // Unsubscribes, resets the generator, forgets both; settings are kept.
    virtual void Finalize() = 0;
    // The collection index under a point in view coordinates (x right, y up,
    // origin at the top left); -1 for none.
    virtual int GetIndexAtPoint(float x, float y) = 0;
    virtual lodrin::SwigScriptObject CreateScriptObject() = 0;
};

} // namespace tavra
