#pragma once
// The integrity stamp of a binary start movie: a file of 64 bytes or more ends
// with two 32-byte blocks A and B where A XOR the stamp key equals B.
#include "foundation/BString.h"

#include <array>
#include <cstdint>

namespace Trelin {

class StartMovieStamp {
public:
    // False when the file cannot be opened or is 32 to 63 bytes long; files
    // shorter than 32 bytes pass.
    static bool Check(const Bstrlib::BString &path);
    static bool Check(const Bstrlib::BString &path, const std::array<std::uint8_t, 32> &key);
};

} // namespace Trelin
