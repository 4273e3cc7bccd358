#pragma once

#include <FreeImage.h>

// The FreeImage functions the platform layer and the engine call, each named
// without its "FreeImage_".
#define TRELIN_FREEIMAGE_FUNCTIONS(X) \
    X(AcquireMemory) \
    X(Allocate) \
    X(Clone) \
    X(CloseMemory) \
    X(CloseMultiBitmap) \
    X(ColorQuantize) \
    X(ConvertTo16Bits565) \
    X(ConvertTo24Bits) \
    X(ConvertTo32Bits) \
    X(Copy) \
    X(DeInitialise) \
    X(FIFSupportsNoPixels) \
    X(FlipHorizontal) \
    X(FlipVertical) \
    X(GetBPP) \
    X(GetBits) \
    X(GetBlueMask) \
    X(GetColorsUsed) \
    X(GetFIFFromFilename) \
    X(GetFIFFromFormat) \
    X(GetFileType) \
    X(GetFileTypeFromMemory) \
    X(GetGreenMask) \
    X(GetHeight) \
    X(GetImageType) \
    X(GetMetadata) \
    X(GetPageCount) \
    X(GetPalette) \
    X(GetPitch) \
    X(GetRedMask) \
    X(GetScanLine) \
    X(GetTagCount) \
    X(GetTagType) \
    X(GetTagValue) \
    X(GetWidth) \
    X(HasPixels) \
    X(Initialise) \
    X(IsTransparent) \
    X(Load) \
    X(LoadFromMemory) \
    X(LoadMultiBitmapFromMemory) \
    X(LockPage) \
    X(OpenMemory) \
    X(Paste) \
    X(RegisterLocalPlugin) \
    X(Rescale) \
    X(Rotate) \
    X(SaveToMemory) \
    X(SeekMemory) \
    X(SetOutputMessage) \
    X(SetTransparencyTable) \
    X(Unload) \
    X(UnlockPage)

namespace platform::imaging {

// FreeImage, loaded by the first picture rather than at every program's start: with
// the codecs it pulls in (OpenEXR, JPEG XR, raw cameras, TIFF, WebP and others) it
// is about a fifth of the shared libraries a program of ours would otherwise map and
// relocate before main. Loaded privately, it stays loaded for the rest of the
// process. The functions keep FreeImage's own names and arguments, but not the
// defaults its header gives some arguments: a call passes every argument.
struct FreeImageLibrary {
#define TRELIN_FREEIMAGE_MEMBER(name) decltype(&::FreeImage_##name) name;
    TRELIN_FREEIMAGE_FUNCTIONS(TRELIN_FREEIMAGE_MEMBER)
#undef TRELIN_FREEIMAGE_MEMBER

    // The library, loaded on the first call. A system without it (a broken
    // installation: the package is a dependency) stops the program with a message,
    // as the dynamic loader did when the library was linked.
    static const FreeImageLibrary &Get();
};

inline const FreeImageLibrary &FreeImage() { return FreeImageLibrary::Get(); }

} // namespace platform::imaging
