#pragma once
// Reads an entity's header lines (folded lines joined) into the entity, up to the
// empty line that ends them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Trelin::messaging {

struct MimeEntity;

class MimeHeaderParser final {
public:
    explicit MimeHeaderParser(MimeEntity &entity) : m_entity(entity) {}

    // Takes bytes up to and including the end of the headers; returns how many it took.
    std::size_t Feed(const unsigned char *bytes, std::size_t count);
    bool Complete() const { return m_complete; }

private:
    // 0 taken, 1 end of the headers, -1 unexpected byte (dropped).
    std::int32_t Step(unsigned char byte);
    void Store();
    void TakeContentType();

    int m_state = 4;
    bool m_complete = false;
    MimeEntity &m_entity;
    std::string m_name;
    std::string m_value;
};

} // namespace Trelin::messaging
