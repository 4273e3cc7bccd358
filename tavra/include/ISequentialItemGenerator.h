#pragma once
// The generator of a SequentialListView: one contiguous run of realised entries
// (items and group headers) addressed by realised index, with a window from a
// head index to a tail index that the layout moves at both ends.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/IGenerator.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace tavra {

class Asset;
class IListItem;

class TAVRA_API ISequentialItemGenerator : public IGenerator {
public:
    ~ISequentialItemGenerator() override = default;

    // Makes the entry of that collection index the only realised one.
    virtual void SetStartIndex(int index) = 0;
    virtual bool HasPreviousHead() = 0;
    virtual bool HasNextTail() = 0;
    virtual bool MovePreviousHead() = 0;
    virtual bool MoveNextTail() = 0;
    virtual bool MoveNextHead() = 0;
    virtual bool MovePreviousTail() = 0;
    virtual void Reset() = 0;
    virtual int GetHeadIndex() = 0;
    virtual int GetTailIndex() = 0;
    virtual int GetRealizedItemCount() = 0;
    virtual int RealizedIndexToCollectionIndex(int realizedIndex) = 0;
    // Created on demand.
    virtual IListItem *GetItem(int realizedIndex) = 0;
    virtual bool IsRealizedItemAHeader(int realizedIndex) = 0;
    virtual int GetRealizedIndexForItem(Asset *asset) = 0;
    virtual IListItem *GetChildNodeFromObject(Asset *asset) = 0;
    virtual Vector3F GetRealizedItemSize(int realizedIndex, const Vector3F &viewport, const Vector3F &itemSize,
                                         const Vector3F &headerSize) = 0;
    virtual void SelectRealizedIndex(int realizedIndex) = 0;
    virtual bool SelectObject(Asset *asset) = 0;
    // A realised index; -1 for none.
    virtual int GetSelectedIndex() = 0;
    virtual bool GetRecycleItems() = 0;
    virtual void SetRecycleItems(bool recycle) = 0;
    virtual bool GetRecycleHeaders() = 0;
    virtual void SetRecycleHeaders(bool recycle) = 0;
    virtual lodrin::SwigScriptObject CreateScriptObject() = 0;

    static void *s_pvSwigType;
};

} // namespace tavra
