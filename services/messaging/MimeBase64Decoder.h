#pragma once
// Decodes a base64 body; blanks and line ends are skipped, an incomplete last
// group is dropped.
#include <cstdint>

#include "services/messaging/IMimeByteParser.h"

namespace Trelin::messaging {

class IMimeHandler;
struct MimeEntity;

class MimeBase64Decoder final : public IMimeByteParser {
public:
    MimeBase64Decoder(IMimeHandler &handler, MimeEntity &entity) : m_handler(handler), m_entity(entity) {}

    std::int32_t Feed(unsigned char byte) override;
    void Finish() override;

private:
    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    std::uint32_t m_accumulator = 0;
    int m_digits = 0;
    int m_padding = 0;
};

} // namespace Trelin::messaging
