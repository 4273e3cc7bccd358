// A response body of the bootstrap's HTTP client, in chunks of any size up to the
// client's 10,000 bytes, under any of the encodings it meets: inflated or passed
// on into the bootstrap's memory stream, never past the stream's limit, and a
// body that ends well never ends cut.
// Input: byte 0 the encoding (0 none, 1 "zlib", 2 "GZIP", 3 "deflate"), bytes
// 1-2 the chunk size, then the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "operators/dravik/CDravikHTTPClient.h"
#include "services/http/BodyReader.h"
#include "services/http/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace Trelin::Services::HTTP;
    if (size < 3)
        return 0;
    const char16_t *names[] = {nullptr, u"zlib", u"GZIP", u"deflate"};
    const char16_t *name = names[data[0] % 4];
    std::optional<Bstrlib::BString> encoding;
    if (name)
        encoding = Bstrlib::BString(name);
    std::size_t chunk = (std::size_t(data[1]) << 8 | data[2]) % 10000 + 1;
    data += 3;
    size -= 3;

    BodyReader reader;
    MemoryStream body;
    if (!reader.Start(CDravikHTTPClient::Policy().Inflates(encoding)))
        return 0;
    bool fed = true;
    for (std::size_t at = 0; at < size && fed; at += chunk)
        fed = reader.Feed(reinterpret_cast<const char *>(data) + at, std::min(chunk, size - at), body);
    const bool whole = reader.Finish();
    if (body.Size() > MemoryStream::kLimit)
        std::abort();
    // Undecoded bodies arrive as sent.
    if (!reader.IsDecoding() && fed && body.Size() != size)
        std::abort();
    if (!reader.IsDecoding() && !whole)
        std::abort();
    return 0;
}
