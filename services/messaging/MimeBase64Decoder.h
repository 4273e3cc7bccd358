#pragma once
// Decodes a base64 body; blanks and line ends are skipped, an incomplete last
// group is dropped.
#include <cstdint>

#include "services/messaging/IMimeByteParser.h"
#include "services/messaging/MimeOutputBuffer.h"

namespace Trelin::messaging {

class MimeBase64Decoder final : public IMimeByteParser {
public:
    MimeBase64Decoder(IMimeHandler &handler, MimeEntity &entity) : m_handler(handler), m_entity(entity), m_out(handler, entity) {}

    void Feed(const unsigned char *bytes, std::size_t count) override;
    void Finish() override;

private:
    const unsigned char *Groups(const unsigned char *bytes, const unsigned char *end);
    void Step(unsigned char byte);

    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    MimeOutputBuffer m_out;
    std::uint32_t m_accumulator = 0;
    int m_digits = 0;
    int m_padding = 0;
};

} // namespace Trelin::messaging
