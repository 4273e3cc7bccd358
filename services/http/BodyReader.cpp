/*
 * Sends each chunk through the decoder or straight to the stream, as Start chose.
 */
#include "services/http/BodyReader.h"

namespace Trelin::Services::HTTP {

bool BodyReader::Start(bool inflate)
{
    m_decoding = inflate;
    return !m_decoding || m_decoder.Start();
}

bool BodyReader::Feed(const char *data, std::size_t size, std::ostream &out)
{
    const bool written = m_decoding ? m_decoder.Feed(data, size, out) : static_cast<bool>(out.write(data, size));
    // The decoder accepts an empty chunk without touching out, so a stream that had already failed
    // is caught here.
    return written && out;
}

bool BodyReader::Finish()
{
    if (!m_decoding)
        return true;
    const bool whole = m_decoder.IsFinished();
    m_decoder.End();
    return whole;
}

} // namespace Trelin::Services::HTTP
