#pragma once
// Maps the instance names of attached assets to the assets. Shared by the object
// contexts of one clip's subtree through an interlocked count; the last context
// to let go deletes it.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/TavraExport.h"

#include <atomic>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

namespace tavra {

class Asset;

class TAVRA_API INamespace {
public:
    INamespace() = default;
    INamespace(const INamespace &) = delete;
    INamespace &operator=(const INamespace &) = delete;
    virtual ~INamespace() = default;

    virtual bool RegisterName(const char16_t *name, Asset *asset) = 0;
    virtual bool UnregisterName(const char16_t *name, Asset *asset) = 0;
    virtual bool FindName(const char16_t *name, Asset **out) = 0;
    // The script-facing lookup: the asset's script object, or an empty one.
    virtual lodrin::SwigScriptObject FindName(const char16_t *name) = 0;

    int32_t GetRefCount() const noexcept { return m_refCount.load(std::memory_order_acquire); }

private:
    friend void intrusive_ptr_add_ref(INamespace *space) noexcept
    {
        space->m_refCount.fetch_add(1, std::memory_order_relaxed);
    }
    friend void intrusive_ptr_release(INamespace *space) noexcept
    {
        if (space->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete space;
    }

    // A new name space is adopted by the first context that stores it.
    std::atomic<int32_t> m_refCount{0};
};

using NamespacePtr = boost::intrusive_ptr<INamespace>;

} // namespace tavra
