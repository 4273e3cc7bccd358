// Compressed texture files come from outside: any bytes must be refused or
// walked without a level reaching past the buffer.
#include "tavra/include/QtcFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input, so that a read past it is caught.
    std::vector<unsigned char> bytes(data, data + size);
    tavra::QtcFile file;
    if (!file.Read(bytes.data(), bytes.size()))
        return 0;
    volatile unsigned char sink = 0;
    for (const tavra::QtcFile::Level &level : file.GetLevels()) {
        if (level.dataSize > 0)
            sink = sink + level.data[0] + level.data[level.dataSize - 1];
    }
    (void)sink;
    return 0;
}
