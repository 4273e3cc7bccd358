#include "services/http/BodyDecoder.h"

namespace Trelin::Services::HTTP {
namespace {

// 32 KB window, zlib or gzip header detected by inflate itself.
constexpr int kDetectHeader = 47;
constexpr int kRawDeflate = -15;

} // namespace

BodyDecoder::~BodyDecoder()
{
    End();
}

bool BodyDecoder::Start()
{
    End();
    m_stream = z_stream{};
    if (inflateInit2(&m_stream, kDetectHeader) != Z_OK)
        return false;
    m_active = true;
    m_finished = false;
    m_retried = false;
    return true;
}

void BodyDecoder::End()
{
    if (m_active)
        inflateEnd(&m_stream);
    m_active = false;
}

bool BodyDecoder::Feed(const char *data, std::size_t size, std::ostream &out)
{
    if (!m_active)
        return false;
    if (m_finished || size == 0)
        return true;
    const uLong consumedBefore = m_stream.total_in;
    m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    m_stream.avail_in = static_cast<uInt>(size);
    char block[kOutputBlock];
    for (;;) {
        m_stream.next_out = reinterpret_cast<Bytef *>(block);
        m_stream.avail_out = sizeof block;
        const int result = inflate(&m_stream, Z_SYNC_FLUSH);
        const std::size_t produced = sizeof block - m_stream.avail_out;
        if (produced > 0 && !out.write(block, static_cast<std::streamsize>(produced)))
            return false;
        if (result == Z_STREAM_END) {
            m_finished = true;
            return true;
        }
        if (result == Z_DATA_ERROR && !m_retried && consumedBefore == 0 && m_stream.total_out == 0) {
            // Refused at its very start: a "deflate" body without its zlib header.
            m_retried = true;
            inflateEnd(&m_stream);
            m_stream = z_stream{};
            if (inflateInit2(&m_stream, kRawDeflate) != Z_OK) {
                m_active = false;
                return false;
            }
            m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
            m_stream.avail_in = static_cast<uInt>(size);
            continue;
        }
        if (result == Z_BUF_ERROR || (result == Z_OK && m_stream.avail_in == 0 && m_stream.avail_out != 0))
            return true; // all input taken; more follows in the next chunk
        if (result != Z_OK)
            return false;
    }
}

} // namespace Trelin::Services::HTTP
