#pragma once
// Splits a multipart body at its delimiter lines; each part gets an entity and an
// entity parser of its own, finished when the next delimiter or the end comes.
#include <memory>
#include <string>

#include "services/messaging/IMimeByteParser.h"

namespace Trelin::messaging {

class IMimeHandler;
class MimeEntityParser;
struct MimeEntity;

class MimeMultipartDecoder final : public IMimeByteParser {
public:
    MimeMultipartDecoder(IMimeHandler &handler, MimeEntity &entity, std::string delimiter);
    ~MimeMultipartDecoder() override;

    void Feed(const unsigned char *bytes, std::size_t count) override;
    void Finish() override;

private:
    void EndPart();
    void FeedPart(const unsigned char *bytes, std::size_t count);

    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    int m_state = 0;
    std::unique_ptr<MimeEntity> m_partEntity;
    std::unique_ptr<MimeEntityParser> m_partParser;
    std::string m_delimiter;
    std::string m_held;
    std::size_t m_match = 0;
};

} // namespace Trelin::messaging
