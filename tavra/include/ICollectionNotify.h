#pragma once
// What an observable collection tells the views that follow it. Indexes and
// counts are whole numbers; scripts receive them as numbers.
#include "foundation/Event.h"
#include "tavra/include/TavraExport.h"

class TAVRA_API ICollectionNotify {
public:
    ICollectionNotify() = default;
    ICollectionNotify(const ICollectionNotify &) = delete;
    ICollectionNotify &operator=(const ICollectionNotify &) = delete;
    virtual ~ICollectionNotify() = default;

    virtual int GetCount() = 0;

    // (start, count)
    lodrin::event<void(int, int)> ItemsAdded;
    lodrin::event<void(int, int)> ItemsRemoved;
    lodrin::event<void(int, int)> ItemsReplaced;
    // Three whole numbers, as the collection defines them.
    lodrin::event<void(int, int, int)> ItemsMoved;
    lodrin::event<void()> CollectionReset;
};
