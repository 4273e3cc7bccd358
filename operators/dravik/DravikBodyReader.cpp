/*
 * Start picks inflating or plain copying for the whole body, and Feed and Finish follow that
 * choice.
 */
#include "operators/dravik/DravikBodyReader.h"

namespace Trelin::Services::HTTP {

bool DravikBodyReader::Start(const std::optional<Bstrlib::BString> &contentEncoding)
{
    m_decoding = contentEncoding && (contentEncoding->caselessEqual(Bstrlib::BString(u"zlib")) ||
                                     contentEncoding->caselessEqual(Bstrlib::BString(u"gzip")));
    return !m_decoding || m_decoder.Start();
}

bool DravikBodyReader::Feed(const char *data, std::size_t size, std::ostream &out)
{
    const bool written = m_decoding ? m_decoder.Feed(data, size, out) : static_cast<bool>(out.write(data, size));
    // The stream's own state is checked as well, so a failed stream ends the body whichever path
    // wrote to it.
    return written && out;
}

bool DravikBodyReader::Finish()
{
    if (!m_decoding)
        return true;
    // Asked before End closes the decoding.
    const bool whole = m_decoder.IsFinished();
    m_decoder.End();
    return whole;
}

} // namespace Trelin::Services::HTTP
