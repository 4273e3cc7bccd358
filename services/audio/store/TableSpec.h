#pragma once
// One table of the music library as the store reads it: its name, its fields
// (each addressed by an external field id, the bit 2 << n of field n, and stored
// under the property id (n << 16) | type) and its sort orders.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cedb/CeDbTypes.h"
#include "services/audio/store/RecordSlot.h"

namespace Trelin::Services::AudioManager::amdb {

struct FieldSpec {
    std::uint32_t externalId;
    std::uint32_t propertyId;
    std::int32_t size;
};

class TableSpec {
public:
    TableSpec(std::u16string name, const std::vector<std::uint16_t> &fieldTypes,
              std::vector<platform::cedb::SortOrder> sortOrders);
    virtual ~TableSpec() = default;

    const std::u16string &name() const { return m_name; }
    const std::vector<FieldSpec> &fields() const { return m_fields; }
    const std::vector<platform::cedb::SortOrder> &sortOrders() const { return m_sorts; }

    // 0, with a log line, for an id the table lacks.
    std::uint32_t getEDBPropertyID(std::uint32_t externalId) const;
    // Null, with a log line, for an index out of range.
    const platform::cedb::SortOrder *sortSpec(std::size_t index) const;
    // The number of the table's fields the mask selects.
    std::uint32_t getValidFieldsCount(std::uint32_t mask) const;
    std::int32_t getRecordSize(std::uint32_t mask) const;
    // The byte offset of one selected field in a record of the mask; -1 when absent.
    std::int32_t getFieldOffset(std::uint32_t mask, std::uint32_t externalId) const;
    // The slot index of that field in the record; -1 when absent.
    std::int32_t getFieldSlot(std::uint32_t mask, std::uint32_t externalId) const
    {
        const std::int32_t offset = getFieldOffset(mask, externalId);
        return offset < 0 ? -1 : offset / static_cast<std::int32_t>(sizeof(RecordSlot));
    }
    // The property ids of the selected fields in field order.
    std::vector<std::uint32_t> propertyIds(std::uint32_t mask) const;
    bool isString(std::uint32_t externalId) const;

private:
    std::u16string m_name;
    std::vector<FieldSpec> m_fields;
    std::vector<platform::cedb::SortOrder> m_sorts;
};

} // namespace Trelin::Services::AudioManager::amdb
