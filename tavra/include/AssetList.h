#pragma once
// One child list of an asset: the children of one type. Structural changes made
// while the list updates its own children are recorded and applied when the
// pass ends, so the walk never sees its sequence change under it.
#include "foundation/BString.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/TavraExport.h"

#include <memory>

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

    // How to make a list like this one again over the same sequence.
    struct Remake {
        void *sequence;
        std::shared_ptr<AssetList> (*make)(void *sequence);
        bool (*empty)(const void *sequence);
    };
    // True for a list that only walks a sequence and holds nothing else yet: its
    // owner may drop it and make its like when a child first comes.
    virtual bool CanRemake(Remake &) const { return false; }
};

} // namespace tavra
