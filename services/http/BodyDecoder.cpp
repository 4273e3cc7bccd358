/*
 * Runs each chunk through one zlib inflater and writes the result straight to the caller's stream.
 * Start must succeed before Feed, which otherwise returns false; it also clears the state left by
 * an earlier body.
 */
#include "services/http/BodyDecoder.h"

namespace Trelin::Services::HTTP {

using platform::compress::Inflater;

BodyDecoder::~BodyDecoder()
{
    End();
}

bool BodyDecoder::Start()
{
    End();
    m_active = m_inflater.Start(Inflater::Format::ZlibOrGzip);
    m_finished = false;
    m_retried = false;
    return m_active;
}

void BodyDecoder::End()
{
    m_inflater.End();
    m_active = false;
}

bool BodyDecoder::Feed(const char *data, std::size_t size, std::ostream &out)
{
    if (!m_active)
        return false;
    if (m_finished || size == 0)
        return true;
    // Read before Feed moves the count: the retry feeds this same chunk again from its start,
    // which is right only if it holds the body's first byte and nothing has been written to out
    // yet.
    const bool atStart = m_inflater.TotalIn() == 0;
    const Inflater::Sink sink = [&out](const char *block, std::size_t length) {
        return static_cast<bool>(out.write(block, static_cast<std::streamsize>(length)));
    };
    Inflater::Result result = m_inflater.Feed(data, size, sink);
    if (result == Inflater::Result::DataError && !m_retried && atStart && m_inflater.TotalOut() == 0) {
        // Refused at its very start: a "deflate" body without its zlib header.
        m_retried = true;
        if (!m_inflater.Start(Inflater::Format::RawDeflate)) {
            m_active = false;
            return false;
        }
        result = m_inflater.Feed(data, size, sink);
    }
    if (result == Inflater::Result::End)
        m_finished = true;
    return result == Inflater::Result::End || result == Inflater::Result::More;
}

} // namespace Trelin::Services::HTTP
