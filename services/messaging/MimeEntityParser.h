#pragma once
// Reads one entity: its headers, then its body through the decoder its headers
// choose (multipart splitter, base64, quoted-printable or as is).
#include <memory>

#include "services/messaging/IMimeByteParser.h"

namespace Trelin::messaging {

class IMimeHandler;
class MimeHeaderParser;
struct MimeEntity;

class MimeEntityParser final : public IMimeByteParser {
public:
    MimeEntityParser(IMimeHandler &handler, MimeEntity &entity);
    ~MimeEntityParser() override;

    void Feed(const unsigned char *bytes, std::size_t count) override;
    void Finish() override;

private:
    std::unique_ptr<IMimeByteParser> MakeBodyDecoder();

    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    // Until the headers are complete; the body decoder comes with the first byte after them.
    std::unique_ptr<MimeHeaderParser> m_headers;
    std::unique_ptr<IMimeByteParser> m_body;
};

} // namespace Trelin::messaging
