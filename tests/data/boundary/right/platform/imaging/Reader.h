/*
 * Lets callers test a picture path without including an image library.
 */
#pragma once
#include <string>

namespace platform::imaging {
bool Read(const std::string &path);
}
