#pragma once
// Reads an entity's header lines (folded lines joined) into the entity; answers 1
// at the empty line that ends them.
#include <string>

#include "services/messaging/IMimeByteParser.h"

namespace Trelin::messaging {

struct MimeEntity;

class MimeHeaderParser final : public IMimeByteParser {
public:
    explicit MimeHeaderParser(MimeEntity &entity) : m_entity(entity) {}

    std::int32_t Feed(unsigned char byte) override;
    void Finish() override {}

private:
    void Store();
    void Complete();

    int m_state = 4;
    MimeEntity &m_entity;
    std::string m_name;
    std::string m_value;
};

} // namespace Trelin::messaging
