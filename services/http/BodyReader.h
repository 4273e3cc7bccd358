#pragma once
// A response body as it arrives, chunk by chunk, into the caller's stream:
// inflated (BodyDecoder) when the client's policy inflates its Content-Encoding,
// else passed on as sent.
#include <cstddef>
#include <ostream>

#include "services/http/BodyDecoder.h"

namespace Trelin::Services::HTTP {

class BodyReader {
public:
    // False when inflating cannot be set up.
    bool Start(bool inflate);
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
