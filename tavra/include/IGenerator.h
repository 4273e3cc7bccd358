#pragma once
// What every item generator offers its list view: its positions form an
// observable collection, its clean-up of items that left the view is tuned here,
// and it is bound to a view between Initialize and Finalize.
#include "foundation/ICollectionNotify.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class IItemHost;
class Library;
class Platform;

class TAVRA_API IGenerator : public ICollectionNotify {
public:
    ~IGenerator() override = default;

    // GetCount (from ICollectionNotify): the number of positions.
    virtual bool GetForceImmediateCleanup() = 0;
    virtual void SetForceImmediateCleanup(bool force) = 0;
    // Layouts bracket a scrolling motion with the pair so that items are not
    // cleaned up while the list moves; the calls must balance.
    virtual void HintDelayVirtualization() = 0;
    virtual void HintEnableVirtualization() = 0;
    virtual int GetMaximumItemsPendingCleanup() = 0;
    virtual void SetMaximumItemsPendingCleanup(int count) = 0;
    // Milliseconds.
    virtual int GetCleanupIdleDelay() = 0;
    virtual void SetCleanupIdleDelay(int milliseconds) = 0;
    virtual bool IsInitialized() = 0;
    virtual void Initialize(IItemHost *host, Platform *platform, Library *library) = 0;
    virtual void Finalize() = 0;

    static void *s_pvSwigType;
};

} // namespace tavra
