#pragma once
// One table of the volume opened for a single operation: reads its records into a
// query's buffers, gathers the distinct values of one string field, writes and
// clears records.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/cedb/CeTable.h"
#include "services/audio/store/ContinuousBuffer.h"
#include "services/audio/store/QueryRequest.h"
#include "services/audio/store/SegmentedBuffer.h"
#include "services/audio/store/TableSpec.h"
#include "services/audio/store/Volume.h"

namespace Trelin::Services::AudioManager::amdb {

// The values already gathered by one query, over all the storages it reads: the
// strings live in the query's segments, which do not move.
using GatheredSet = std::unordered_set<std::u16string_view>;

// A record struct for the values in field order, placed in data; null when it
// does not fit (a string longer than a segment holds) or memory runs out.
Record PropertyValuesToRecordStruct(const std::vector<platform::cedb::PropValue> &values, std::int32_t recordSize,
                                    SegmentedBuffer &data);

class TableAccess {
public:
    TableAccess(const TableSpec &spec, Volume &volume) : m_spec(spec), m_volume(volume) {}

    // With equalTo the table holds only the records whose leading order properties
    // equal the values: what readRecordsWhereValuesEqual with the same values reads.
    bool open(const std::u16string &tableName, const platform::cedb::SortOrder *order = nullptr,
              const std::vector<platform::cedb::PropValue> *equalTo = nullptr);
    bool close();
    bool isOpen() const { return m_table != nullptr; }

    bool readRecords(std::uint32_t mask, ContinuousBuffer &pointers, SegmentedBuffer &data);
    bool readRecordsWhereValuesEqual(std::uint32_t mask, const std::vector<platform::cedb::PropValue> &values,
                                     ContinuousBuffer &pointers, SegmentedBuffer &data);
    bool gatherStringFieldValuesSet(std::uint32_t mask, GatheredSet &seen, ContinuousBuffer &pointers,
                                    SegmentedBuffer &data);
    bool gatherStringFieldValuesSetWhereValuesEqual(std::uint32_t mask,
                                                    const std::vector<platform::cedb::PropValue> &values,
                                                    GatheredSet &seen, ContinuousBuffer &pointers,
                                                    SegmentedBuffer &data);
    bool insertRecords(std::uint32_t mask, std::int32_t count, const RecordSlot *records, std::int32_t &inserted);
    bool clearRecords();

    // The record pointers grow by this many bytes at a time.
    static constexpr std::uint32_t kPointerGrowth = 128;

private:
    bool read(const char16_t *method, std::uint32_t mask, const std::vector<platform::cedb::PropValue> *values,
              ContinuousBuffer &pointers, SegmentedBuffer &data);
    bool gather(const char16_t *method, std::uint32_t mask, const std::vector<platform::cedb::PropValue> *values,
                GatheredSet &seen, ContinuousBuffer &pointers, SegmentedBuffer &data);

    const TableSpec &m_spec;
    Volume &m_volume;
    std::unique_ptr<platform::cedb::CeTable> m_table;
};

} // namespace Trelin::Services::AudioManager::amdb
