#pragma once
// A response body of the bootstrap's HTTP client as it arrives, chunk by chunk,
// into the caller's stream: inflated when its Content-Encoding is "zlib" or
// "gzip" (any letter case; a zlib or gzip header is detected by itself), passed
// on as sent for any other encoding or none.
#include <cstddef>
#include <optional>
#include <ostream>

#include "foundation/BString.h"
#include "services/http/BodyDecoder.h"

namespace Trelin::Services::HTTP {

class DravikBodyReader {
public:
    // False when inflating cannot be set up.
    bool Start(const std::optional<Bstrlib::BString> &contentEncoding);
    bool IsDecoding() const noexcept { return m_decoding; }
    // False when the data cannot be inflated or the stream refuses it.
    bool Feed(const char *data, std::size_t size, std::ostream &out);
    // At the end of the body: false when a compressed body stopped before its end.
    bool Finish();

private:
    BodyDecoder m_decoder;
    bool m_decoding = false;
};

} // namespace Trelin::Services::HTTP
