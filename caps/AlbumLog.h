#pragma once
// The album's log line: the local time "hh:mm:ss ", "Album Gizmo", ": ", the
// message (at most 256 units) and "\n", to the platform debug output.
namespace Trelin::Services::CameraAlbum {

void AlbumLog(const char16_t *format, ...);

// The error lines: a path, a value, or only where.
#define ALBUM_ERROR_PATH(path) ::Trelin::Services::CameraAlbum::AlbumLog(u"ERROR %s %hs %d", (path), __FILE_NAME__, __LINE__)
#define ALBUM_ERROR_VALUE(value) ::Trelin::Services::CameraAlbum::AlbumLog(u"ERROR %d %hs %d", static_cast<int>(value), __FILE_NAME__, __LINE__)
#define ALBUM_ERROR() ::Trelin::Services::CameraAlbum::AlbumLog(u"ERROR %hs %d", __FILE_NAME__, __LINE__)

} // namespace Trelin::Services::CameraAlbum
