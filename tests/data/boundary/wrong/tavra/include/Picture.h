#pragma once
// A picture that names the image library's types in an engine header.
#include <FreeImage.h>

FIBITMAP *LoadPicture(const char *path);
