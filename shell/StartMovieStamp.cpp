/*
 * Reads two blocks from the tail of a file and accepts them when they differ by exactly the key;
 * very short files are decided by size alone.
 */
#include "shell/StartMovieStamp.h"

#include "foundation/FileStream.h"
#include "foundation/SharedKeys.h"

namespace Trelin {

bool StartMovieStamp::Check(const Bstrlib::BString &path) { return Check(path, SharedKeys::StampKey()); }

bool StartMovieStamp::Check(const Bstrlib::BString &path, const std::array<std::uint8_t, 32> &key)
{
    lodrin::FileStream file;
    if (!file.Open(path, 0))
        return false;
    const int size = file.GetSize();
    if (size < 32) {
        file.Close();
        return true;
    }
    if (size < 64) {
        file.Close();
        return false;
    }
    std::uint8_t a[32];
    std::uint8_t b[32];
    // In a 100-byte file A starts at offset 36 and B at 68; a short read of either fails the
    // check.
    const bool read = file.ReadAt(a, size - 64, 32) == 32 && file.ReadAt(b, size - 32, 32) == 32;
    file.Close();
    if (!read)
        return false;
    // For example, 0x0F in A with 0xF0 in the key requires 0xFF in B.
    for (int i = 0; i < 32; ++i)
        if (std::uint8_t(a[i] ^ key[size_t(i)]) != b[i])
            return false;
    return true;
}

} // namespace Trelin
