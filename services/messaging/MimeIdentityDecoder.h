#pragma once
// A body that needs no decoding: bytes pass on as they are.
#include "services/messaging/IMimeByteParser.h"
#include "services/messaging/IMimeHandler.h"

namespace Trelin::messaging {

class MimeIdentityDecoder final : public IMimeByteParser {
public:
    MimeIdentityDecoder(IMimeHandler &handler, MimeEntity &entity) : m_handler(handler), m_entity(entity) {}

    void Feed(const unsigned char *bytes, std::size_t count) override
    {
        if (count)
            m_handler.OnBodyData(m_entity, bytes, count);
    }
    void Finish() override { m_handler.OnBodyEnd(m_entity); }

private:
    IMimeHandler &m_handler;
    MimeEntity &m_entity;
};

} // namespace Trelin::messaging
