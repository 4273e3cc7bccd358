#pragma once
// The layout of a SequentialListView, over a sequential item generator.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/ILayout.h"

namespace tavra {

class ISequentialItemGenerator;
class IItemHost;

class TAVRA_API ISequentialListLayout : public ILayout {
public:
    using ILayout::JumpToIndex;

    virtual bool IsInitialized() = 0;
    virtual void Initialize(ISequentialItemGenerator *generator, IItemHost *host) = 0;
    virtual void Finalize() = 0;
    // The realised index under a point in view coordinates; -1 for none.
    virtual int GetRealizedIndexAtPoint(float x, float y) = 0;
    virtual lodrin::SwigScriptObject CreateScriptObject() = 0;
};

} // namespace tavra
