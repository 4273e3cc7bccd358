#pragma once
#include "tavra/include/TavraExport.h"

namespace tavra {

class Asset;

// Called with one asset at a time; the asset decides what to hand it.
class TAVRA_API IVisitor {
public:
    virtual ~IVisitor() = default;
    virtual void Visit(Asset *asset) = 0;
};

} // namespace tavra
