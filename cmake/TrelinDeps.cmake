# Every dependency is a Debian package installed by tools/install-deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# The C++ build of Lua 5.1: a script error unwinds C++ frames as an exception.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost 1.74 REQUIRED)
if(TRELIN_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TRELIN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Windows, display, GL and images.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES1 REQUIRED IMPORTED_TARGET glesv1_cm)
find_library(FREEIMAGE_LIBRARY NAMES freeimage REQUIRED)
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
add_library(FreeImage::FreeImage UNKNOWN IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})
# The header alone, for code that calls the library through
# platform/imaging/FreeImageLibrary, which loads it at the first picture.
add_library(FreeImage::Headers INTERFACE IMPORTED)
set_target_properties(FreeImage::Headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})

# Text drawing.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The engine's own PNG reader (FreeType loads the same library for its glyphs).
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
# Pictures from outside (platform/imaging/PictureDecoder): JPEG and GIF linked,
# TIFF's header only (its library and the dozen it pulls in load at the first TIFF).
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
find_package(GIF 5 REQUIRED)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)

# HTTP transfers (libcurl), the collation and accent folding of the cities database (ICU).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# The loopback HTTP servers of the tests and the forecast server tool.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The album's video thumbnails: the first frame of a video (platform/imagingkit).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
