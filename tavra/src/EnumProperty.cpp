/*
 * Maps names to ints through tables of name hash and value pairs. Insert keeps a table sorted by
 * hash and lookups use binary search, so both depend on that order. Several holders can share one
 * table through a shared_ptr, and AddNamedValue copies it first when it is not the only holder.
 */
#include "tavra/include/EnumProperty.h"

#include "tavra/include/NameHash.h"

#include <algorithm>

namespace tavra {

namespace {

bool HashBelow(const std::pair<uint32_t, int> &entry, uint32_t hash)
{
    return entry.first < hash;
}

void Insert(EnumProperty::NameTable &table, uint32_t hash, int value)
{
    auto it = std::lower_bound(table.begin(), table.end(), hash, HashBelow);
    // A hash appears once in the table: adding a name again replaces its value, as would another
    // name with the same hash.
    if (it != table.end() && it->first == hash)
        it->second = value;
    else
        table.insert(it, {hash, value});
}

} // namespace

std::shared_ptr<const EnumProperty::NameTable> EnumProperty::MakeNameTable(std::span<const NamedValue> names)
{
    auto table = std::make_shared<NameTable>();
    table->reserve(names.size());
    for (const NamedValue &entry : names)
        Insert(*table, NameHash(entry.name), entry.value);
    return table;
}

void EnumProperty::AddNamedValue(const char16_t *name, int value)
{
    // A table nobody else holds is changed in place (every table is made
    // mutable); a shared one is copied, so that its other holders keep theirs.
    if (m_names && m_names.use_count() == 1) {
        Insert(const_cast<NameTable &>(*m_names), NameHash(name), value);
        return;
    }
    auto table = m_names ? std::make_shared<NameTable>(*m_names) : std::make_shared<NameTable>();
    Insert(*table, NameHash(name), value);
    m_names = std::move(table);
}

bool EnumProperty::GetNamedValue(uint32_t nameHash, int &value) const
{
    // Without a table or a match, value is left as it was.
    if (!m_names)
        return false;
    auto it = std::lower_bound(m_names->begin(), m_names->end(), nameHash, HashBelow);
    if (it == m_names->end() || it->first != nameHash)
        return false;
    value = it->second;
    return true;
}

bool EnumProperty::GetNamedValue(const char16_t *name, int &value) const
{
    return GetNamedValue(NameHash(name), value);
}

} // namespace tavra
