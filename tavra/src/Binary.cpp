/*
 * Owns a resizable byte buffer, where a null pointer and size 0 go together; copies are deep and
 * moves leave the source empty.
 */
#include "tavra/include/Binary.h"

#include "platform/script/Script.h"
#include "tavra/include/Debug.h"

#include <cstring>
#include <utility>

namespace tavra {

Binary::Binary(const Binary &other)
{
    if (other.m_size && Resize(other.m_size))
        std::memcpy(m_data, other.m_data, m_size);
}

Binary::Binary(Binary &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

Binary &Binary::operator=(const Binary &other)
{
    if (this != &other) {
        // The copy is complete before the old bytes are released, and a failed allocation leaves
        // this object empty.
        Binary copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Binary &Binary::operator=(Binary &&other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

Binary::~Binary()
{
    Free();
}

bool Binary::Resize(uint32_t size)
{
    if (size == 0) {
        Free();
        return true;
    }
    void *grown = fast_realloc(m_data, size);
    if (!grown) {
        Debug::AssertFailure(u"false", u"" __FILE__, __LINE__);
        // A failed resize drops the old bytes as well, so callers must not expect them back after
        // false.
        Free();
        return false;
    }
    m_data = static_cast<uint8_t *>(grown);
    m_size = size;
    return true;
}

void Binary::Free()
{
    fast_free(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace tavra
