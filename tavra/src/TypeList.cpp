#include "tavra/include/TypeList.h"

#include "tavra/include/NameHash.h"

#include <algorithm>

namespace tavra {

namespace {

constexpr size_t kMaxNameLength = 0x7fffffff;

size_t BoundedLength(const char16_t *text)
{
    size_t n = 0;
    while (n < kMaxNameLength && text[n])
        ++n;
    return n;
}

} // namespace

bool TypeList::AddHash(uint32_t typeHash)
{
    if (typeHash == 0)
        return false;
    m_current = typeHash;
    // Classes run five levels deep at most: one allocation instead of three.
    if (m_types.capacity() == 0)
        m_types.reserve(6);
    m_types.push_back(typeHash);
    return true;
}

bool TypeList::TypeOf(const char16_t *typeName) const
{
    if (!typeName)
        return false;
    const size_t length = BoundedLength(typeName);
    // A name that reaches the bound counts as a failed length query.
    if (length == 0 || length == kMaxNameLength)
        return false;
    return TypeOf(NameHash(typeName, length));
}

bool TypeList::TypeOf(uint32_t typeHash) const
{
    if (typeHash == 0)
        return false;
    return std::find(m_types.begin(), m_types.end(), typeHash) != m_types.end();
}

} // namespace tavra
