// The platform's inflater: zlib is the platform's to include.
#include <zlib.h>

bool Ready()
{
    z_stream stream{};
    return inflateInit(&stream) == Z_OK && inflateEnd(&stream) == Z_OK;
}
