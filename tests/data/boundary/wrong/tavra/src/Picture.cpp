// A picture read by the engine itself, beside the platform's decoder.
#include "tavra/include/Picture.h"

#include <png.h>
#include <sys/stat.h>

FIBITMAP *LoadPicture(const char *path)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
}
