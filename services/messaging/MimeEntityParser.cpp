#include "services/messaging/MimeEntityParser.h"

#include "services/messaging/IMimeHandler.h"
#include "services/messaging/MimeBase64Decoder.h"
#include "services/messaging/MimeEntity.h"
#include "services/messaging/MimeHeaderParser.h"
#include "services/messaging/MimeIdentityDecoder.h"
#include "services/messaging/MimeMultipartDecoder.h"
#include "services/messaging/MimeQuotedPrintableDecoder.h"

namespace Trelin::messaging {

namespace {

// The body of an entity nested too deep: read and dropped.
class MimeDiscard final : public IMimeByteParser {
public:
    std::int32_t Feed(unsigned char) override { return 0; }
    void Finish() override {}
};

} // namespace

MimeEntityParser::MimeEntityParser(IMimeHandler &handler, MimeEntity &entity)
    : m_handler(handler), m_entity(entity), m_current(std::make_unique<MimeHeaderParser>(entity))
{
}

MimeEntityParser::~MimeEntityParser() = default;

std::int32_t MimeEntityParser::Feed(unsigned char byte)
{
    if (m_phase == Phase::HeadersComplete) {
        m_current.reset();
        m_phase = Phase::Body;
        m_handler.OnHeaders(m_entity);
        m_current = MakeBodyDecoder();
    }
    const std::int32_t answer = m_current->Feed(byte);
    if (answer == 1 && m_phase == Phase::Headers)
        m_phase = Phase::HeadersComplete;
    return answer < 0 ? -1 : 0;
}

void MimeEntityParser::Finish()
{
    if (m_current) {
        m_current->Finish();
        m_current.reset();
    }
}

std::unique_ptr<IMimeByteParser> MimeEntityParser::MakeBodyDecoder()
{
    if (m_entity.depth > kMaxMimeDepth)
        return std::make_unique<MimeDiscard>();
    const MimeHeader *encodingHeader = m_entity.Find("content-transfer-encoding");
    const std::string encoding = encodingHeader ? encodingHeader->value : std::string();
    if (MimeEntity::TokenEquals(m_entity.type, "multipart"))
        return std::make_unique<MimeMultipartDecoder>(m_handler, m_entity, "--" + m_entity.Parameter("boundary"));
    std::unique_ptr<IMimeByteParser> decoder;
    if (MimeEntity::TokenEquals(encoding, "base64"))
        decoder = std::make_unique<MimeBase64Decoder>(m_handler, m_entity);
    else if (MimeEntity::TokenEquals(encoding, "quoted-printable"))
        decoder = std::make_unique<MimeQuotedPrintableDecoder>(m_handler, m_entity);
    else
        decoder = std::make_unique<MimeIdentityDecoder>(m_handler, m_entity);
    m_handler.OnBodyBegin(m_entity);
    return decoder;
}

} // namespace Trelin::messaging
