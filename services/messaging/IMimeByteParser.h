#pragma once
// A stage of the MIME reader that takes the message one byte at a time.
#include <cstdint>

namespace Trelin::messaging {

class IMimeByteParser {
public:
    virtual ~IMimeByteParser() = default;
    // 0 taken, 1 end of the headers (header parser only), -1 unexpected byte.
    virtual std::int32_t Feed(unsigned char byte) = 0;
    // No more bytes.
    virtual void Finish() = 0;
};

} // namespace Trelin::messaging
