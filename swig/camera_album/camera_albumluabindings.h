#pragma once
// The script module "camera_album_svc": the photo album service for the album pages.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &CameraAlbumModule();

// The package.preload opener: puts the module's classes into the globals; returns
// 0 results.
int OpenCameraAlbumModule(lua_State *state);

// One per binding file of the module (see OpenCameraAlbumModule).
void LinkQxvCameraAlbumBinding();

} // namespace Trelin::swig
