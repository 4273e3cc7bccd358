#pragma once
// One child list of an asset: the children of one type. Structural changes made
// while the list updates its own children are recorded and applied when the
// pass ends, so the walk never sees its sequence change under it.
#include "foundation/BString.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class Asset;
class UpdateContext;

class TAVRA_API AssetList {
public:
    virtual ~AssetList() = default;

    virtual bool Add(Asset *child) = 0;
    virtual bool InsertBefore(Asset *ref, Asset *child) = 0;
    virtual bool InsertAfter(Asset *ref, Asset *child) = 0;
    // False while updating: the removal is only recorded.
    virtual bool Remove(Asset *child) = 0;
    virtual bool AttachAll(ObjectContext context) = 0;
    virtual bool DetachAll() = 0;
    virtual void Update(UpdateContext &context) = 0;
    virtual bool FindFirst(Bstrlib::BString name, Asset **out) = 0;

    virtual bool IsUpdating() const = 0;
    virtual bool Contains(const Asset *child) const = 0;
};

} // namespace tavra
