// A body inflated by a service itself, beside the platform's inflater.
#include <zlib.h>

struct Body {
    z_stream stream;
};
