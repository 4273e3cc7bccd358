#include "services/messaging/MimeMultipartDecoder.h"

#include "services/messaging/MimeEntity.h"
#include "services/messaging/MimeEntityParser.h"

namespace Trelin::messaging {

namespace {
enum State { Preamble = 0, AfterDelimiter = 1, DelimiterTail = 2, InPart = 3, Epilogue = 4, PartStart = 5 };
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

std::int32_t MimeMultipartDecoder::Feed(unsigned char byte)
{
    const char c = char(byte);
    switch (m_state) {
    case Preamble:
        if (c == m_delimiter[m_match])
            ++m_match;
        else
            m_match = c == m_delimiter[0] ? 1 : 0;
        if (m_match == m_delimiter.size()) {
            m_state = AfterDelimiter;
            m_match = 0;
        }
        return 0;
    case AfterDelimiter:
        if (c == '\n')
            m_state = PartStart;
        else if (c == '\r' || c == '-')
            m_state = DelimiterTail;
        return 0;
    case DelimiterTail:
        if (c == '\n')
            m_state = PartStart;
        else if (c == '-')
            m_state = Epilogue;
        return 0;
    case InPart:
        if (c == m_delimiter[m_match]) {
            m_held += c;
            ++m_match;
            if (m_match == m_delimiter.size()) {
                m_state = AfterDelimiter;
                m_match = 0;
                m_held.clear();
            }
            return 0;
        }
        for (const char held : m_held)
            m_partParser->Feed(static_cast<unsigned char>(held));
        m_held.clear();
        if (c == m_delimiter[0]) {
            m_held += c;
            m_match = 1;
            if (m_match == m_delimiter.size()) {
                m_state = AfterDelimiter;
                m_match = 0;
                m_held.clear();
            }
        } else {
            m_match = 0;
            m_partParser->Feed(byte);
        }
        return 0;
    case Epilogue:
        return 0;
    case PartStart:
        EndPart();
        m_partEntity = std::make_unique<MimeEntity>(&m_entity);
        m_partParser = std::make_unique<MimeEntityParser>(m_handler, *m_partEntity);
        m_state = InPart;
        m_match = 0;
        m_held.clear();
        m_partParser->Feed(byte);
        return 0;
    default:
        return -1;
    }
}

void MimeMultipartDecoder::Finish()
{
    if (!m_held.empty() && m_partParser)
        for (const char held : m_held)
            m_partParser->Feed(static_cast<unsigned char>(held));
    m_held.clear();
    EndPart();
}

} // namespace Trelin::messaging
