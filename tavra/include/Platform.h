#pragma once
// The platform, as far as the asset tree uses it so far: creating assets by the
// type names written in movie documents. The plug-in registry that implements it
// comes with the rendering assets.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class Asset;

class TAVRA_API Platform {
public:
    virtual ~Platform() = default;

    // The exact (case-sensitive) type name; the new asset belongs to the caller.
    virtual bool CreateAsset(const Bstrlib::BString &typeName, Asset *&out) = 0;
};

} // namespace tavra
