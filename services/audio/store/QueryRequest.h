#pragma once
// One query of the store: the view, the fields wanted, up to three values to
// compare with, and the records found, kept in the request's own buffers until it
// is destroyed or run again.
#include <array>
#include <cstdint>
#include <string>

#include "services/audio/store/ContinuousBuffer.h"
#include "services/audio/store/SegmentedBuffer.h"

namespace Trelin::Services::AudioManager::amdb {

struct QueryValue {
    enum Type : std::int32_t { Integer = 0, String = 1 };
    Type type = Integer;
    std::int32_t integer = 0;
    std::u16string text;

    void setInteger(std::int32_t value)
    {
        type = Integer;
        integer = value;
        text.clear();
    }
    void setString(std::u16string value)
    {
        type = String;
        integer = 0;
        text = std::move(value);
    }
};

struct QueryRequest {
    std::int32_t viewId = 0;
    std::uint32_t externalFieldIds = 0;
    std::array<QueryValue, 3> values;
    std::int32_t recordSize = 0;
    std::int32_t recordCount = 0;
    Record *records = nullptr;
    std::uint32_t elapsed = 0;
    ContinuousBuffer pointers;
    SegmentedBuffer data{SegmentedBuffer::kSegmentSize};

    // Field f of record i (f its byte offset / slot size in the record).
    const RecordSlot &slot(std::int32_t record, std::int32_t field) const { return records[record][field]; }
};

// Records to write: each record is one slot per selected field, in field order.
struct InsertRequest {
    std::int32_t tableId = 0;
    std::uint32_t externalFieldIds = 0;
    std::int32_t recordCount = 0;
    const RecordSlot *records = nullptr;
    std::int32_t insertedCount = 0;
};

} // namespace Trelin::Services::AudioManager::amdb
