# Fails when a source outside platform/ includes a header of a platform interface:
# POSIX, SDL, SQLite, FreeType, fontconfig, curl, zlib, the video libraries (libav*,
# libsw*), or an image library (libpng, libjpeg, giflib, libtiff, WebP, FreeImage).
# Such calls belong in platform/, the one boundary to the host; pictures are decoded by its picture decoder alone. OpenGL ES and EGL are the engine's own rendering
# interfaces; tests and benchmarks may reach the host directly.
#   cmake -DSOURCE_DIR=<tree> -P CheckPlatformIncludes.cmake
include(${CMAKE_CURRENT_LIST_DIR}/CheckReport.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(checked foundation tavra shell services listsources caps operators swig today activator)
set(forbidden
  "unistd\\.h" "fcntl\\.h" "dirent\\.h" "dlfcn\\.h" "pthread\\.h" "poll\\.h" "netdb\\.h" "pwd\\.h" "grp\\.h"
  "spawn\\.h" "termios\\.h" "syslog\\.h" "semaphore\\.h" "mqueue\\.h" "iconv\\.h" "glob\\.h" "fnmatch\\.h"
  "sched\\.h" "libgen\\.h" "sys/[a-z_/]+\\.h" "netinet/[a-z_]+\\.h" "arpa/[a-z_]+\\.h"
  "SDL[0-9]*/[A-Za-z_0-9]+\\.h" "SDL[A-Za-z_0-9]*\\.h" "sqlite3[a-z]*\\.h" "ft2build\\.h" "freetype/[A-Za-z_0-9/]+\\.h"
  "fontconfig/[a-z]+\\.h" "curl/[a-z]+\\.h" "zlib\\.h" "zconf\\.h"
  "libav[a-z]*/[A-Za-z_0-9]+\\.h" "libsw[a-z]*/[A-Za-z_0-9]+\\.h"
  "png\\.h" "pngconf\\.h" "jpeglib\\.h" "jerror\\.h" "jconfig\\.h" "jmorecfg\\.h" "turbojpeg\\.h" "gif_lib\\.h"
  "tiff[a-z]*\\.h" "webp/[a-z_]+\\.h" "FreeImage[A-Za-z]*\\.h")
list(JOIN forbidden "|" pattern)
set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})[>\"]")

set(failures)
foreach(dir ${checked})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
    ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.c ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      # FreeType's own include style names its headers by macro.
      if(line MATCHES "${include_pattern}" OR line MATCHES "^[ \t]*#[ \t]*include[ \t]+FT_[A-Z_]+")
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
        string(STRIP "${line}" line)
        list(APPEND failures "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

trelin_check_report("${failures}" "platform headers included outside platform/ (move the call into a platform facility)"
  "no platform header is included outside platform/")
