#include "tavra/include/EnumProperty.h"

#include "tavra/include/NameHash.h"

#include <algorithm>

namespace tavra {

namespace {

bool HashBelow(const std::pair<uint32_t, int> &entry, uint32_t hash)
{
    return entry.first < hash;
}

} // namespace

void EnumProperty::AddNamedValue(const char16_t *name, int value)
{
    const uint32_t hash = NameHash(name);
    auto it = std::lower_bound(m_names.begin(), m_names.end(), hash, HashBelow);
    if (it != m_names.end() && it->first == hash)
        it->second = value;
    else
        m_names.insert(it, {hash, value});
}

bool EnumProperty::GetNamedValue(uint32_t nameHash, int &value) const
{
    auto it = std::lower_bound(m_names.begin(), m_names.end(), nameHash, HashBelow);
    if (it == m_names.end() || it->first != nameHash)
        return false;
    value = it->second;
    return true;
}

bool EnumProperty::GetNamedValue(const char16_t *name, int &value) const
{
    return GetNamedValue(NameHash(name), value);
}

} // namespace tavra
