// The platform reads the picture with the image libraries, which only it includes.
#include "platform/imaging/Reader.h"

#include <FreeImage.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>

namespace platform::imaging {
bool Read(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
} // namespace platform::imaging
