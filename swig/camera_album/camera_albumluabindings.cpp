#include "swig/camera_album/camera_albumluabindings.h"

#include "foundation/SwigBinding.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &CameraAlbumModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("camera_album_svc");
    return module;
}

namespace {

const CommonServiceClasses s_common(CameraAlbumModule());

} // namespace

int OpenCameraAlbumModule(lua_State *state)
{
    LinkQxvCameraAlbumBinding();
    CameraAlbumModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
