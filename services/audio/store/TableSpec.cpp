/*
 * Translates between external field masks, database property ids and the layout of a record. The
 * constructor derives the field list once, and the lookups walk it in field order. That shared
 * order is what makes propertyIds(), getRecordSize() and getFieldOffset() agree on where a field
 * lies for the same mask.
 */
#include "services/audio/store/TableSpec.h"

#include <bit>

#include "services/audio/store/AmdbLog.h"

namespace Trelin::Services::AudioManager::amdb {

using namespace platform::cedb;

TableSpec::TableSpec(std::u16string name, const std::vector<std::uint16_t> &fieldTypes, std::vector<SortOrder> sortOrders)
    : m_name(std::move(name)), m_sorts(std::move(sortOrders))
{
    // Field 0 gets id 2 and field 2 gets id 8, so bit 0 of a mask belongs to no field. Beyond 31
    // fields the shift would leave an id of 0.
    for (std::uint32_t n = 0; n < fieldTypes.size(); ++n)
        m_fields.push_back({2u << n, (n << 16) | fieldTypes[n], static_cast<std::int32_t>(sizeof(RecordSlot))});
}

std::uint32_t TableSpec::getEDBPropertyID(std::uint32_t externalId) const
{
    // Compares the whole id, so a mask with several bits finds nothing and gives 0.
    for (const FieldSpec &field : m_fields) {
        if (field.externalId == externalId)
            return field.propertyId;
    }
    AmdbLog(u"TableSpec::getEDBPropertyID(): Illegal external field id:%u .", externalId);
    return 0;
}

const SortOrder *TableSpec::sortSpec(std::size_t index) const
{
    if (index >= m_sorts.size()) {
        AmdbLog(u"TableSpec::sortSpec(): Illegal Index : %u/%u", static_cast<unsigned>(index),
                static_cast<unsigned>(m_sorts.size()));
        return nullptr;
    }
    return &m_sorts[index];
}

std::uint32_t TableSpec::getValidFieldsCount(std::uint32_t mask) const
{
    // Bits without a field are not counted, so callers can compare the result with the number they
    // expect.
    std::uint32_t count = 0;
    for (const FieldSpec &field : m_fields)
        count += (mask & field.externalId) ? 1 : 0;
    return count;
}

std::int32_t TableSpec::getRecordSize(std::uint32_t mask) const
{
    std::int32_t size = 0;
    for (const FieldSpec &field : m_fields)
        size += (mask & field.externalId) ? field.size : 0;
    return size;
}

std::int32_t TableSpec::getFieldOffset(std::uint32_t mask, std::uint32_t externalId) const
{
    std::int32_t offset = 0;
    // Only selected fields take up room. With 8-byte slots and the mask 10, field 8 lies at offset
    // 8 because field 4 is left out, and asking for field 4 gives -1.
    for (const FieldSpec &field : m_fields) {
        if (!(mask & field.externalId))
            continue;
        if (field.externalId == externalId)
            return offset;
        offset += field.size;
    }
    return -1;
}

std::vector<std::uint32_t> TableSpec::propertyIds(std::uint32_t mask) const
{
    std::vector<std::uint32_t> ids;
    for (const FieldSpec &field : m_fields) {
        if (mask & field.externalId)
            ids.push_back(field.propertyId);
    }
    return ids;
}

bool TableSpec::isString(std::uint32_t externalId) const
{
    for (const FieldSpec &field : m_fields) {
        if (field.externalId == externalId)
            return TypeOf(field.propertyId) == CEVT_LPWSTR;
    }
    return false;
}

} // namespace Trelin::Services::AudioManager::amdb
