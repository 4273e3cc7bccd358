#pragma once
// A picture through the platform's decoder: the engine names no image library.
#include "platform/imaging/Reader.h"

bool LoadPicture(const char *path);
