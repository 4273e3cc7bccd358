#include "services/messaging/MimeMultipartDecoder.h"

#include "services/messaging/MimeEntity.h"
#include "services/messaging/MimeEntityParser.h"

#include <algorithm>
#include <cstring>

namespace Trelin::messaging {

namespace {
enum State { Preamble = 0, AfterDelimiter = 1, DelimiterTail = 2, InPart = 3, Epilogue = 4, PartStart = 5 };
constexpr std::size_t kScanSlice = 64 * 1024;
} // namespace

MimeMultipartDecoder::MimeMultipartDecoder(IMimeHandler &handler, MimeEntity &entity, std::string delimiter)
    : m_handler(handler), m_entity(entity), m_delimiter(std::move(delimiter))
{
}

MimeMultipartDecoder::~MimeMultipartDecoder()
{
    // The parser refers to the entity: it goes first.
    m_partParser.reset();
    m_partEntity.reset();
}

void MimeMultipartDecoder::EndPart()
{
    if (m_partParser) {
        m_partParser->Finish();
        m_partParser.reset();
    }
    m_partEntity.reset();
}

void MimeMultipartDecoder::FeedPart(const unsigned char *bytes, std::size_t count)
{
    if (count)
        m_partParser->Feed(bytes, count);
}

// The delimiter is matched as it comes, without looking back: bytes held while
// they matched go to the part as soon as a byte does not match. Runs that cannot
// start a delimiter are passed on whole.
void MimeMultipartDecoder::Feed(const unsigned char *bytes, std::size_t count)
{
    const unsigned char *const end = bytes + count;
    const char first = m_delimiter[0];
    while (bytes < end) {
        switch (m_state) {
        case Preamble: {
            if (m_match == 0) {
                const auto *start = static_cast<const unsigned char *>(std::memchr(bytes, first, std::size_t(end - bytes)));
                if (!start)
                    return;
                bytes = start;
            }
            const char c = char(*bytes++);
            if (c == m_delimiter[m_match])
                ++m_match;
            else
                m_match = c == first ? 1 : 0;
            if (m_match == m_delimiter.size()) {
                m_state = AfterDelimiter;
                m_match = 0;
            }
            break;
        }
        case AfterDelimiter: {
            const char c = char(*bytes++);
            if (c == '\n')
                m_state = PartStart;
            else if (c == '\r' || c == '-')
                m_state = DelimiterTail;
            break;
        }
        case DelimiterTail: {
            const char c = char(*bytes++);
            if (c == '\n')
                m_state = PartStart;
            else if (c == '-')
                m_state = Epilogue;
            break;
        }
        case InPart: {
            if (m_match == 0) {
                // A slice at a time, so that the part's decoder reads what the search
                // has just brought into the cache.
                const std::size_t window = std::min(std::size_t(end - bytes), kScanSlice);
                const auto *start = static_cast<const unsigned char *>(std::memchr(bytes, first, window));
                const unsigned char *runEnd = start ? start : bytes + window;
                FeedPart(bytes, std::size_t(runEnd - bytes));
                bytes = runEnd;
                if (!start)
                    break;
            }
            const char c = char(*bytes);
            if (c == m_delimiter[m_match]) {
                ++bytes;
                m_held += c;
                if (++m_match == m_delimiter.size()) {
                    m_state = AfterDelimiter;
                    m_match = 0;
                    m_held.clear();
                }
                break;
            }
            // Not the delimiter after all: what was held is text, and this byte is
            // looked at again from the delimiter's start.
            FeedPart(reinterpret_cast<const unsigned char *>(m_held.data()), m_held.size());
            m_held.clear();
            m_match = 0;
            break;
        }
        case Epilogue:
            return;
        case PartStart:
            EndPart();
            m_partEntity = std::make_unique<MimeEntity>(&m_entity);
            m_partParser = std::make_unique<MimeEntityParser>(m_handler, *m_partEntity);
            m_state = InPart;
            m_match = 0;
            m_held.clear();
            // A part's first byte never starts a delimiter.
            FeedPart(bytes, 1);
            ++bytes;
            break;
        default:
            return;
        }
    }
}

void MimeMultipartDecoder::Finish()
{
    if (!m_held.empty() && m_partParser)
        FeedPart(reinterpret_cast<const unsigned char *>(m_held.data()), m_held.size());
    m_held.clear();
    EndPart();
}

} // namespace Trelin::messaging
