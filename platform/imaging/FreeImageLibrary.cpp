/*
 * Fills one table of function pointers from the shared library on the first call to Get and
 * returns that same table from then on.
 */
#include "platform/imaging/FreeImageLibrary.h"

#include "platform/library/SystemLibrary.h"

namespace platform::imaging {

namespace {

FreeImageLibrary LoadFreeImage()
{
    const library::SystemLibrary library("libfreeimage.so.3", "pictures");
    FreeImageLibrary freeImage{};
#define TRELIN_FREEIMAGE_BIND(name) library.Bind("FreeImage_" #name, freeImage.name);
    TRELIN_FREEIMAGE_FUNCTIONS(TRELIN_FREEIMAGE_BIND)
#undef TRELIN_FREEIMAGE_BIND
    return freeImage;
}

} // namespace

const FreeImageLibrary &FreeImageLibrary::Get()
{
    // Initialised once, even when several threads arrive here together.
    static const FreeImageLibrary library = LoadFreeImage();
    return library;
}

} // namespace platform::imaging
