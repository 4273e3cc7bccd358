// Script class "Image": a bitmap loaded, transformed or captured by a script,
// and made into a shared texture for sprites and texture stages.
#include "foundation/SwigBinding.h"
#include "tavra/include/Image.h"
#include "tavra/include/RectF.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Image;

// Rescale is overloaded, so &Image::Rescale alone names no single function and cannot be a
// template argument for Over. The declared type of this constant picks the overload taking two
// sizes and a filter.
constexpr bool (Image::*kRescaleToSize)(int, int, Image::ScaleFilter) = &Image::Rescale;
// Picks the overload with one size and a filter. After self it takes two arguments against three
// for the other, so image:Rescale(64, filter) and image:Rescale(64, 32, filter) differ by their
// count.
constexpr bool (Image::*kRescaleThumbnail)(int, Image::ScaleFilter) = &Image::Rescale;

// The tables read as tables.
// clang-format off
const ClassBinding<Image> s_image(tavra::swig::EngineModule(), {
    .name = "Image",
    .pretty = "tavra::Image *",
    .constructor = Constructor<Image>,
    .destructor = DeleteObject<Image>,
    .methods = {
        {"LoadFile", Method<&Image::LoadFile>},
        {"GetWidth", Method<&Image::GetWidth>},
        {"GetHeight", Method<&Image::GetHeight>},
        {"GetDepth", Method<&Image::GetDepth>},
        {"FlipHorizontal", Method<&Image::FlipHorizontal>},
        {"FlipVertical", Method<&Image::FlipVertical>},
        {"Rescale", Overloads<"Image_Rescale", Over<kRescaleToSize>, Over<kRescaleThumbnail>>},
        {"Crop", Method<&Image::Crop>},
        {"Clear", Method<&Image::Clear>},
        {"GetTexture", Query<&Image::ScriptGetTexture>},
        {"LoadFromDesktop", Method<&Image::LoadFromDesktop>},
    },
    .attributes = {
        {"Width", Method<&Image::GetWidth>, nullptr},
        {"Height", Method<&Image::GetHeight>, nullptr},
        {"Depth", Method<&Image::GetDepth>, nullptr},
    },
});

// The values are taken from the enum rather than written as numbers, so renumbering it keeps
// scripts right as long as they use the names. A new filter needs its own line here to have a name
// in script.
const ConstantBinding s_filters(tavra::swig::EngineModule(), {
    {"Image_FilterBox", Image::FilterBox},
    {"Image_FilterBicubic", Image::FilterBicubic},
    {"Image_FilterBilinear", Image::FilterBilinear},
    {"Image_FilterBSpline", Image::FilterBSpline},
    {"Image_FilterCatmullRom", Image::FilterCatmullRom},
    {"Image_FilterLanczos3", Image::FilterLanczos3},
});

// clang-format on
} // namespace
