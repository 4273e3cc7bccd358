// A raw mail message comes from whoever sent it: any bytes give a body and a
// recipient text, never a crash, and the work stays within the input's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/messaging/MimeBodyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bstrlib::BString body;
    Bstrlib::BString to;
    Trelin::messaging::MimeBodyReader reader(&to, &body);
    if (!reader.Feed(data, size))
        std::abort();
    // Decoding never grows a text beyond what its bytes can give (at most one
    // unit per byte, and HTML only shrinks).
    if (std::size_t(body.length()) > size || std::size_t(to.length()) > size)
        std::abort();
    return 0;
}
