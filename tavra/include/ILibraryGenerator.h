#pragma once
// A generator that makes its head and tail items from library characters.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class TAVRA_API ILibraryGenerator {
public:
    virtual ~ILibraryGenerator() = default;
    // An empty name or a negative ID clears the component.
    virtual void SetHeadItemComponent(const Bstrlib::BString &libraryName, int id) = 0;
    virtual void SetTailItemComponent(const Bstrlib::BString &libraryName, int id) = 0;
};

} // namespace tavra
