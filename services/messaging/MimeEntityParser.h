#pragma once
// Reads one entity: its headers, then its body through the decoder its headers
// choose (multipart splitter, base64, quoted-printable or as is).
#include <memory>

#include "services/messaging/IMimeByteParser.h"

namespace Trelin::messaging {

class IMimeHandler;
struct MimeEntity;

class MimeEntityParser final : public IMimeByteParser {
public:
    MimeEntityParser(IMimeHandler &handler, MimeEntity &entity);
    ~MimeEntityParser() override;

    std::int32_t Feed(unsigned char byte) override;
    void Finish() override;

private:
    enum class Phase { Headers, HeadersComplete, Body };

    std::unique_ptr<IMimeByteParser> MakeBodyDecoder();

    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    Phase m_phase = Phase::Headers;
    std::unique_ptr<IMimeByteParser> m_current;
};

} // namespace Trelin::messaging
