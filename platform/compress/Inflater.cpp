/*
 * Wraps a zlib inflate stream that is fed in pieces and passes its output to a sink in blocks.
 * Start sets the stream up for one format, Feed is then called again for as long as it returns
 * More, and End or the destructor releases zlib's state. m_active records whether there is state
 * to release, so a second End does nothing.
 */
#include "platform/compress/Inflater.h"

#include <zlib.h>

namespace platform::compress {
namespace {

// 32 KB window, zlib or gzip header detected by inflate itself.
constexpr int kDetectHeader = 47;
// A negative value tells zlib to expect no header; 15 bits again mean a 32 KB window.
constexpr int kRawDeflate = -15;

} // namespace

struct Inflater::Stream {
    z_stream z{};
};

Inflater::Inflater() : m_stream(std::make_unique<Stream>()) {}

Inflater::~Inflater()
{
    End();
}

bool Inflater::Start(Format format)
{
    End();
    // Clears the counters behind TotalIn and TotalOut and leaves the allocator fields null, so
    // zlib uses its own.
    m_stream->z = z_stream{};
    m_active = inflateInit2(&m_stream->z, format == Format::RawDeflate ? kRawDeflate : kDetectHeader) == Z_OK;
    return m_active;
}

void Inflater::End()
{
    if (m_active)
        inflateEnd(&m_stream->z);
    m_active = false;
}

std::uint64_t Inflater::TotalIn() const noexcept
{
    return m_stream->z.total_in;
}

std::uint64_t Inflater::TotalOut() const noexcept
{
    return m_stream->z.total_out;
}

Inflater::Result Inflater::Feed(const char *data, std::size_t size, const Sink &sink)
{
    if (!m_active)
        return Result::Failed;
    z_stream &z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = static_cast<uInt>(size);
    char block[kOutputBlock];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(block);
        z.avail_out = sizeof block;
        const int result = inflate(&z, Z_SYNC_FLUSH);
        const std::size_t produced = sizeof block - z.avail_out;
        // Output goes out before the result is examined, so data made by the call that ends the
        // stream still reaches the sink.
        if (produced > 0 && !sink(block, produced))
            return Result::Failed;
        if (result == Z_STREAM_END)
            return Result::End;
        if (result == Z_DATA_ERROR)
            return Result::DataError;
        // A full block may mean zlib holds more output, so the loop runs again even without input.
        // If exactly 10000 bytes were made, the next call makes none and gives Z_BUF_ERROR, which
        // is no failure here.
        if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0))
            return Result::More; // all input taken; more follows in the next piece
        if (result != Z_OK)
            return Result::Failed;
    }
}

} // namespace platform::compress
