// Script class "SPTextureResource": a shared texture carried from an image to
// the sprites and texture stages that take it. Scripts only pass it on.
#include "foundation/SwigBinding.h"
#include "tavra/include/TextureResource.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::SPTextureResource;

const ClassBinding<SPTextureResource> s_texture(tavra::swig::EngineModule(), {
    .name = "SPTextureResource",
    .pretty = "tavra::SPTextureResource *",
    .destructor = DeleteObject<SPTextureResource>,
});

} // namespace
