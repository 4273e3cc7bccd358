#pragma once
// A body that needs no decoding: bytes pass on as they are.
#include "services/messaging/IMimeByteParser.h"
#include "services/messaging/IMimeHandler.h"

namespace Trelin::messaging {

class MimeIdentityDecoder final : public IMimeByteParser {
public:
    MimeIdentityDecoder(IMimeHandler &handler, MimeEntity &entity) : m_handler(handler), m_entity(entity) {}

    std::int32_t Feed(unsigned char byte) override
    {
        m_handler.OnBodyData(m_entity, &byte, 1);
        return 0;
    }
    void Finish() override { m_handler.OnBodyEnd(m_entity); }

private:
    IMimeHandler &m_handler;
    MimeEntity &m_entity;
};

} // namespace Trelin::messaging
