/*
 * Splits one entity's bytes, arriving in blocks of any size, into headers and body. Feed fills the
 * header parser until it is complete, then reports the headers, picks a decoder by them and hands
 * it all later bytes. Finish must follow the last byte, since it passes the end on to that
 * decoder.
 */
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
    void Feed(const unsigned char *, std::size_t) override {}
    void Finish() override {}
};

// The body of a leaf its handler does not read: passed over undecoded.
class MimeSkip final : public IMimeByteParser {
public:
    MimeSkip(IMimeHandler &handler, MimeEntity &entity) : m_handler(handler), m_entity(entity) {}
    void Feed(const unsigned char *, std::size_t) override {}
    void Finish() override { m_handler.OnBodyEnd(m_entity); }

private:
    IMimeHandler &m_handler;
    MimeEntity &m_entity;
};

} // namespace

MimeEntityParser::MimeEntityParser(IMimeHandler &handler, MimeEntity &entity)
    : m_handler(handler), m_entity(entity), m_headers(std::make_unique<MimeHeaderParser>(entity))
{
}

MimeEntityParser::~MimeEntityParser() = default;

void MimeEntityParser::Feed(const unsigned char *bytes, std::size_t count)
{
    if (m_headers) {
        if (!m_headers->Complete()) {
            // One block may hold both: if the headers end after 60 of 100 bytes, the other 40 go
            // to the body in this call.
            const std::size_t taken = m_headers->Feed(bytes, count);
            bytes += taken;
            count -= taken;
        }
        if (!m_headers->Complete() || count == 0)
            return;
    }
    if (!m_body) {
        // The headers are reported, and the body begins, only once a byte of it is there.
        m_headers.reset();
        m_handler.OnHeaders(m_entity);
        m_body = MakeBodyDecoder();
    }
    m_body->Feed(bytes, count);
}

void MimeEntityParser::Finish()
{
    // Without a body byte there is no decoder, and the handler is told nothing of this entity, not
    // even its headers.
    if (m_body) {
        m_body->Finish();
        m_body.reset();
    }
    m_headers.reset();
}

std::unique_ptr<IMimeByteParser> MimeEntityParser::MakeBodyDecoder()
{
    // Depth 64 still passes and 65 is dropped. Testing this before the multipart case is what
    // stops deeper nesting.
    if (m_entity.depth > kMaxMimeDepth)
        return std::make_unique<MimeDiscard>();
    const MimeHeader *encodingHeader = m_entity.Find("content-transfer-encoding");
    const std::string encoding = encodingHeader ? encodingHeader->value : std::string();
    if (MimeEntity::TokenEquals(m_entity.type, "multipart"))
        return std::make_unique<MimeMultipartDecoder>(m_handler, m_entity, "--" + m_entity.Parameter("boundary"));
    std::unique_ptr<IMimeByteParser> decoder;
    // Must be asked before OnBodyBegin: MimeBodyReader marks its leaf as taken there and would
    // then refuse the very part it wants.
    if (!m_handler.WantsBody(m_entity))
        decoder = std::make_unique<MimeSkip>(m_handler, m_entity);
    else if (MimeEntity::TokenEquals(encoding, "base64"))
        decoder = std::make_unique<MimeBase64Decoder>(m_handler, m_entity);
    else if (MimeEntity::TokenEquals(encoding, "quoted-printable"))
        decoder = std::make_unique<MimeQuotedPrintableDecoder>(m_handler, m_entity);
    else
        decoder = std::make_unique<MimeIdentityDecoder>(m_handler, m_entity);
    // Reached for leaves only, skipped ones included; MimeSkip sends the matching OnBodyEnd.
    m_handler.OnBodyBegin(m_entity);
    return decoder;
}

} // namespace Trelin::messaging
