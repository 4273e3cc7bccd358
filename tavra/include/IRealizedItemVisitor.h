#pragma once
// Called by a generator for each realised position.
#include "tavra/include/TavraExport.h"

namespace tavra {

class IListItem;

class TAVRA_API IRealizedItemVisitor {
public:
    virtual ~IRealizedItemVisitor() = default;
    virtual void VisitRealizedItem(int index, IListItem *item, bool flag, void *user) = 0;
};

} // namespace tavra
