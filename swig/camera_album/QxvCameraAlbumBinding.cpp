// Script class "QxvCameraAlbum": the photo album, its items and thumbnails. The
// three picture methods hand out the album's one image, which the album keeps.
// The Request methods and their events are the same pictures made off the UI
// thread, for pages that must not wait on a photo, and a video's frames played.
#include "foundation/SwigBinding.h"
#include "services/camera_album/QxvCameraAlbum.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/camera_album/camera_albumluabindings.h"
#include "tavra/include/Image.h"

namespace Trelin::swig {

// OpenCameraAlbumModule calls this before it opens the module. The reference keeps this object
// file, and so the static bindings below, in the program when it is linked from a static library.
void LinkQxvCameraAlbumBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::CameraAlbum::QxvCameraAlbum;

// Setter of the four event attributes. A script is meant to attach to an event the album owns, not
// to put another value in its place, so an assignment such as album.OnDBUpdate = x ends in a Lua
// error.
int Immutable(lua_State *L)
{
    // RaiseTop raises whatever is on top of the stack, so the message has to be pushed first. It
    // does not come back, which is why this int function has no return statement.
    lua_pushliteral(L, "This variable is immutable");
    RaiseTop(L);
}

// Only the type's name is registered here, with no methods and no destructor. That suits an image
// the album keeps: a script can hold it and pass it on, but does not free it.
const TypeDeclaration<tavra::Image> s_image(CameraAlbumModule(), "tavra::Image *");

// A script creates an album itself and its collection deletes it, so DeleteObject is used here and
// not the ReleaseCounted of the reference-counted classes. Whole numbers go through Integer16,
// because script numbers are 16.16 fixed point and have only 16 bits for the integer part; other
// results use Method. Choose the wrapper by the getter's return type when adding a row. The events
// are attributes only, with no matching method, and each needs Immutable as its setter to stay in
// place.
const ClassBinding<QxvCameraAlbum>
    s_album(CameraAlbumModule(),
            {
                .name = "QxvCameraAlbum",
                .pretty = "Trelin::Services::CameraAlbum::QxvCameraAlbum *",
                .constructor = Constructor<QxvCameraAlbum>,
                .destructor = DeleteObject<QxvCameraAlbum>,
                .methods =
                    {
                        {"Init", Method<&QxvCameraAlbum::Init>},
                        {"GetItemPropertyAsString", Method<&QxvCameraAlbum::GetItemPropertyAsString>},
                        {"GetItemPropertyAsInt", Integer16<&QxvCameraAlbum::GetItemPropertyAsInt>},
                        {"GetRandom", Integer16<&QxvCameraAlbum::GetRandom>},
                        {"GetImageCount", Integer16<&QxvCameraAlbum::GetImageCount>},
                        {"GetImageFilePath", Method<&QxvCameraAlbum::GetImageFilePath>},
                        {"GetImageFileType", Integer16<&QxvCameraAlbum::GetImageFileType>},
                        {"GetImageFileStamp", Method<&QxvCameraAlbum::GetImageFileStamp>},
                        {"GetEnableSlideshow", Integer16<&QxvCameraAlbum::GetEnableSlideshow>},
                        {"CreateProcess", Method<&QxvCameraAlbum::CreateProcess>},
                        {"GetTickCount", Integer16<&QxvCameraAlbum::GetTickCount>},
                        {"GetVideoThumbnail", Method<&QxvCameraAlbum::GetVideoThumbnail>},
                        {"EnableScaladoCodec", Integer16<&QxvCameraAlbum::EnableScaladoCodec>},
                        {"StartTickCount", Method<&QxvCameraAlbum::StartTickCount>},
                        {"TickCountDelta", Integer16<&QxvCameraAlbum::TickCountDelta>},
                        {"LoadImageFromFile", Method<&QxvCameraAlbum::LoadImageFromFile>},
                        {"GetThumbnailImage", Method<&QxvCameraAlbum::GetThumbnailImage>},
                        {"GetActualWidth", Integer16<&QxvCameraAlbum::GetActualWidth>},
                        {"GetActualHeight", Integer16<&QxvCameraAlbum::GetActualHeight>},
                        {"IsItemPlayable", Method<&QxvCameraAlbum::IsItemPlayable>},
                        {"RequestThumbnail", Method<&QxvCameraAlbum::RequestThumbnail>},
                        {"RequestPicture", Method<&QxvCameraAlbum::RequestPicture>},
                        {"RequestVideoFrame", Method<&QxvCameraAlbum::RequestVideoFrame>},
                        {"GetVideoFrameDuration", Integer16<&QxvCameraAlbum::GetVideoFrameDuration>},
                        {"CancelRequests", Method<&QxvCameraAlbum::CancelRequests>},
                        {"CancelThumbnails", Method<&QxvCameraAlbum::CancelThumbnails>},
                        {"GetAlbumImage", Method<&QxvCameraAlbum::GetAlbumImage>},
                    },
                .attributes = {{"OnDBUpdate", DependentEvent<&QxvCameraAlbum::OnDBUpdate>, &Immutable},
                               {"OnThumbnailReady", DependentEvent<&QxvCameraAlbum::OnThumbnailReady>, &Immutable},
                               {"OnPictureReady", DependentEvent<&QxvCameraAlbum::OnPictureReady>, &Immutable},
                               {"OnVideoFrameReady", DependentEvent<&QxvCameraAlbum::OnVideoFrameReady>, &Immutable}},
            });

} // namespace

} // namespace Trelin::swig
