#pragma once
// Decodes a quoted-printable body: "=" and two upper-case hexadecimal digits give
// one byte, "=" before CR LF is a soft line break, anything else stays as written.
#include <string>

#include "services/messaging/IMimeByteParser.h"

namespace Trelin::messaging {

class IMimeHandler;
struct MimeEntity;

class MimeQuotedPrintableDecoder final : public IMimeByteParser {
public:
    MimeQuotedPrintableDecoder(IMimeHandler &handler, MimeEntity &entity) : m_handler(handler), m_entity(entity) {}

    std::int32_t Feed(unsigned char byte) override;
    void Finish() override;

private:
    void Pass(const std::string &bytes);

    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    int m_state = 0;
    std::string m_escape;
};

} // namespace Trelin::messaging
