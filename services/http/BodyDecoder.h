#pragma once
// Inflates a "gzip" or "deflate" response body as it arrives, chunk by chunk,
// into the body stream: a zlib or gzip header is detected by itself; a "deflate"
// body that is raw deflate (no zlib header, as some servers send it) is retried
// once as raw deflate when its very first bytes are refused. Bytes after the end
// of the compressed stream are ignored.
#include <cstddef>
#include <ostream>

#include "platform/compress/Inflater.h"

namespace Trelin::Services::HTTP {

class BodyDecoder {
public:
    static constexpr std::size_t kOutputBlock = platform::compress::Inflater::kOutputBlock;

    BodyDecoder() = default;
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder &) = delete;
    BodyDecoder &operator=(const BodyDecoder &) = delete;

    // False when zlib cannot be set up.
    bool Start();
    bool IsActive() const noexcept { return m_active; }
    // False when the data is not a compressed stream, or a write to out failed.
    bool Feed(const char *data, std::size_t size, std::ostream &out);
    // Whether the compressed stream reached its end.
    bool IsFinished() const noexcept { return m_finished; }
    void End();

private:
    platform::compress::Inflater m_inflater;
    bool m_active = false;
    bool m_finished = false;
    bool m_retried = false;
};

} // namespace Trelin::Services::HTTP
