#include "platform/imaging/FreeImageLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::imaging {

namespace {

constexpr const char *kFreeImageSoname = "libfreeimage.so.3";

[[noreturn]] void FailToLoadFreeImage(const char *what)
{
    std::fprintf(stderr, "Trelin: cannot load %s for pictures: %s\n", kFreeImageSoname, what ? what : "unknown error");
    std::abort();
}

template <class Function>
void BindFreeImage(void *handle, const char *name, Function &slot)
{
    void *symbol = dlsym(handle, name);
    if (!symbol)
        FailToLoadFreeImage(dlerror());
    slot = reinterpret_cast<Function>(symbol);
}

FreeImageLibrary LoadFreeImage()
{
    void *handle = dlopen(kFreeImageSoname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        FailToLoadFreeImage(dlerror());
    FreeImageLibrary freeImage{};
#define TRELIN_FREEIMAGE_BIND(name) BindFreeImage(handle, "FreeImage_" #name, freeImage.name);
    TRELIN_FREEIMAGE_FUNCTIONS(TRELIN_FREEIMAGE_BIND)
#undef TRELIN_FREEIMAGE_BIND
    return freeImage;
}

} // namespace

const FreeImageLibrary &FreeImageLibrary::Get()
{
    static const FreeImageLibrary library = LoadFreeImage();
    return library;
}

} // namespace platform::imaging
