#pragma once
// The shell library's image-file loader as home-screen items use it: a PNG, JPEG or
// BMP file made into a 16-bit bitmap as the phone's display holds it. Transparent
// parts of an image are laid over black, the colour items leave out when they copy
// a bitmap transparently. Image files are outside data: a file over kMaxFileBytes,
// a picture over kMaxSide pixels a side, or anything that does not decode is refused
// with the reason.
#include "platform/gdi/Dib.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform::today {

class ImageFile {
public:
    static constexpr size_t kMaxFileBytes = 8u << 20;
    static constexpr int kMaxSide = 2048;

    // A name without a folder lies in "\Windows\", beside the programs.
    static std::unique_ptr<platform::gdi::Dib> Load(std::u16string_view cePath, std::string *error = nullptr);
    static std::unique_ptr<platform::gdi::Dib> Decode(const void *data, size_t size, std::string *error = nullptr);
};

} // namespace platform::today
