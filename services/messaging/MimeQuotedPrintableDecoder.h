#pragma once
// Decodes a quoted-printable body: "=" and two upper-case hexadecimal digits give
// one byte, "=" before CR LF is a soft line break, anything else stays as written.
#include <string>

#include "services/messaging/IMimeByteParser.h"
#include "services/messaging/MimeOutputBuffer.h"

namespace Trelin::messaging {

class MimeQuotedPrintableDecoder final : public IMimeByteParser {
public:
    MimeQuotedPrintableDecoder(IMimeHandler &handler, MimeEntity &entity)
        : m_handler(handler), m_entity(entity), m_out(handler, entity)
    {
    }

    void Feed(const unsigned char *bytes, std::size_t count) override;
    void Finish() override;

private:
    void Escaped(unsigned char byte);
    void PassEscape();

    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    MimeOutputBuffer m_out;
    // From an "=" until the escape is decided; empty between escapes.
    std::string m_escape;
};

} // namespace Trelin::messaging
