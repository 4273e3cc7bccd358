#pragma once
// A stage of the MIME reader. It takes the message in blocks of any size and
// gives the same result however the bytes are split between calls, so each stage
// can scan a whole run at once instead of going byte by byte.
#include <cstddef>

namespace Trelin::messaging {

class IMimeByteParser {
public:
    virtual ~IMimeByteParser() = default;
    virtual void Feed(const unsigned char *bytes, std::size_t count) = 0;
    // No more bytes.
    virtual void Finish() = 0;
};

} // namespace Trelin::messaging
