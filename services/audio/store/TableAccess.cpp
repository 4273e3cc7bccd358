/*
 * Moves records between an open database table and the caller's buffers. open() must succeed
 * before any other operation, and each of them checks for the table first. The read and gather
 * methods share one scan pattern: seek to a record, read the selected properties, turn them into a
 * record struct in the segments, add its pointer to the pointer buffer, and seek on until the
 * object id is 0. Writing takes the same slot layout in the other direction.
 */
#include "services/audio/store/TableAccess.h"

#include <bit>
#include <cstring>

#include "services/audio/store/AmdbLog.h"

namespace Trelin::Services::AudioManager::amdb {

using namespace platform::cedb;

namespace {
std::uint32_t StringSpace(std::size_t units)
{
    // The bytes for the text and its terminator, rounded up to a multiple of 4: 3 units need 8
    // bytes and get 8, 4 units need 10 and get 12.
    return static_cast<std::uint32_t>((2 * units + 5) & ~std::size_t(3));
}
} // namespace

// Works in two passes over the same values: a trial that only reserves space, then the real one
// that fills it. recordSize must cover one slot for each entry of values, since slot i is written
// for value i. The strings follow the record in the segments, so both stay valid for as long as
// data is not reset or freed.
Record PropertyValuesToRecordStruct(const std::vector<PropValue> &values, std::int32_t recordSize, SegmentedBuffer &data)
{
    const SegmentedBuffer::Mark start = data.mark();
    // First reserve everything, so that a record that does not fit leaves nothing.
    bool fits = data.appendData(nullptr, static_cast<std::uint32_t>(recordSize)) != nullptr;
    for (const PropValue &value : values) {
        if (fits && value.present && TypeOf(value.propId) == CEVT_LPWSTR)
            fits = data.appendData(nullptr, StringSpace(value.text.size())) != nullptr;
    }
    // Segments created by the trial stay in the chain. The second pass makes the same reservations
    // in the same order from the same mark, so they succeed again and their results need no null
    // check.
    data.rewind(start);
    if (!fits) {
        AmdbLog(u"Table::TableEDBPropertyValuesToRecordStruct(): Failed to allocate memory !");
        return nullptr;
    }
    auto *record = static_cast<RecordSlot *>(data.appendData(nullptr, static_cast<std::uint32_t>(recordSize)));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const PropValue &value = values[i];
        switch (TypeOf(value.propId)) {
        case CEVT_I4:
            record[i].integer = value.present ? value.integer : 0;
            break;
        case CEVT_LPWSTR:
            if (value.present) {
                auto *text = static_cast<char16_t *>(data.appendData(nullptr, StringSpace(value.text.size())));
                std::memcpy(text, value.text.data(), value.text.size() * 2);
                text[value.text.size()] = u'\0';
                record[i].text = text;
            } else {
                // An absent string uses the shared empty text, takes no segment space and still
                // leaves a pointer that readers can follow.
                record[i].text = kEmptyText;
            }
            break;
        default:
            AmdbLog(u"Table::EDBPropertyValuesToRecordStruct(): Unprocessed value type : %d !",
                    static_cast<int>(TypeOf(value.propId)));
            record[i].integer = 0;
        }
    }
    return record;
}

bool TableAccess::open(const std::u16string &tableName, const SortOrder *order, const std::vector<PropValue> *equalTo)
{
    // A table left open by an earlier call is released first, so after a failure isOpen() is
    // false.
    close();
    if (!m_volume.isMounted()) {
        AmdbLog(u"EDB unmounted !");
        return false;
    }
    std::uint32_t error = 0;
    m_table = m_volume.get()->OpenDatabase(tableName, order, error, equalTo);
    if (!m_table) {
        AmdbLog(u"CeOpenDatabaseInSession Failed:%u", error);
        return false;
    }
    return true;
}

bool TableAccess::close()
{
    m_table.reset();
    return true;
}

// Returns false only when the scan cannot start. A record that cannot be read or stored ends the
// scan early, and the pointers gathered before it remain for the caller.
bool TableAccess::read(const char16_t *method, std::uint32_t mask, const std::vector<PropValue> *values,
                       ContinuousBuffer &pointers, SegmentedBuffer &data)
{
    if (!m_table) {
        AmdbLog(u"TableAccess::%s(): Database not opened !", method);
        return false;
    }
    const std::vector<std::uint32_t> ids = m_spec.propertyIds(mask);
    // propertyIds() skips bits that belong to no field, so a shorter list reveals a bad mask. With
    // fields 2, 4 and 8, the mask 18 has two bits set but yields one id, and is refused.
    if (ids.size() != static_cast<std::size_t>(std::popcount(mask))) {
        AmdbLog(u"TableAccess::%s(): Illegal external field IDs ! %u", method, mask);
        return false;
    }
    const std::int32_t recordSize = m_spec.getRecordSize(mask);
    std::vector<PropValue> buffer; // kept across the records of the table
    // With values the scan visits only matching records, so the same choice must be made here and
    // in the seek that ends the loop.
    ObjectId oid = values ? m_table->Seek(Seek::FirstEqual, *values) : m_table->Seek(Seek::First);
    while (oid != 0) {
        if (!m_table->ReadRecordProps(ids, buffer)) {
            AmdbLog(u"CeReadRecordProps Failed:%u", ERROR_INVALID_DATA);
            break;
        }
        const Record record = PropertyValuesToRecordStruct(buffer, recordSize, data);
        if (!record || !pointers.appendData(record, kPointerGrowth))
            break;
        oid = m_table->Seek(values ? Seek::NextEqual : Seek::Next);
    }
    return true;
}

bool TableAccess::readRecords(std::uint32_t mask, ContinuousBuffer &pointers, SegmentedBuffer &data)
{
    return read(u"readRecords", mask, nullptr, pointers, data);
}

bool TableAccess::readRecordsWhereValuesEqual(std::uint32_t mask, const std::vector<PropValue> &values,
                                              ContinuousBuffer &pointers, SegmentedBuffer &data)
{
    return read(u"readRecordsWhereValuesEqual", mask, &values, pointers, data);
}

// Adds one record for each text not yet in seen. The caller may pass the same set to several calls
// to drop duplicates across tables, but must not use it after data is reset, because it holds
// views and not copies.
bool TableAccess::gather(const char16_t *method, std::uint32_t mask, const std::vector<PropValue> *values,
                         GatheredSet &seen, ContinuousBuffer &pointers, SegmentedBuffer &data)
{
    if (!m_table) {
        AmdbLog(u"TableAccess::%s(): Database not opened !", method);
        return false;
    }
    if (std::popcount(mask) != 1 || m_spec.getValidFieldsCount(mask) != 1) {
        AmdbLog(u"TableAccess::%s(): Only one external field id is required ! %u", method, mask);
        return false;
    }
    if (!m_spec.isString(mask)) {
        AmdbLog(u"TableAccess::%s(): Queried field must be string typed !", method);
        return false;
    }
    const std::vector<std::uint32_t> ids = m_spec.propertyIds(mask);
    std::vector<PropValue> buffer;
    ObjectId oid = values ? m_table->Seek(Seek::FirstEqual, *values) : m_table->Seek(Seek::First);
    while (oid != 0) {
        if (!m_table->ReadRecordProps(ids, buffer))
            break;
        // An absent value counts as empty text, so absent and empty strings together give one
        // record.
        const std::u16string_view text = buffer[0].present ? std::u16string_view(buffer[0].text) : std::u16string_view();
        if (!seen.contains(text)) {
            const Record record = PropertyValuesToRecordStruct(buffer, static_cast<std::int32_t>(sizeof(RecordSlot)), data);
            if (!record || !pointers.appendData(record, kPointerGrowth))
                break;
            // The view must come from the record's own copy: buffer is overwritten by the next
            // read, which would leave a view of it pointing at other text.
            seen.insert(std::u16string_view(record[0].text));
        }
        oid = m_table->Seek(values ? Seek::NextEqual : Seek::Next);
    }
    return true;
}

bool TableAccess::gatherStringFieldValuesSet(std::uint32_t mask, GatheredSet &seen, ContinuousBuffer &pointers,
                                             SegmentedBuffer &data)
{
    return gather(u"gatherStringFieldValuesSet", mask, nullptr, seen, pointers, data);
}

bool TableAccess::gatherStringFieldValuesSetWhereValuesEqual(std::uint32_t mask, const std::vector<PropValue> &values,
                                                             GatheredSet &seen, ContinuousBuffer &pointers,
                                                             SegmentedBuffer &data)
{
    return gather(u"gatherStringFieldValuesSetWhereValuesEqual", mask, &values, seen, pointers, data);
}

// records must hold count times the number of selected fields, laid out without gaps. On a failed
// write the method stops, and inserted tells how many records were written before it; those are
// not taken back.
bool TableAccess::insertRecords(std::uint32_t mask, std::int32_t count, const RecordSlot *records,
                                std::int32_t &inserted)
{
    inserted = 0;
    if (!m_table) {
        AmdbLog(u"TableAccess::insertRecords(): Database not opened !");
        return false;
    }
    const std::vector<std::uint32_t> ids = m_spec.propertyIds(mask);
    if (ids.size() != static_cast<std::size_t>(std::popcount(mask))) {
        AmdbLog(u"TableAccess::insertRecords(): Error Field IDs: %u", mask);
        return false;
    }
    std::vector<PropValue> values(ids.size());
    const RecordSlot *slot = records;
    for (std::int32_t r = 0; r < count; ++r) {
        // slot runs on across records and is not set back: with two fields, record 1 begins at
        // slot 2.
        for (std::size_t f = 0; f < ids.size(); ++f, ++slot) {
            values[f].propId = ids[f];
            values[f].present = true;
            if (TypeOf(ids[f]) == CEVT_LPWSTR)
                values[f].text = slot->text ? slot->text : u"";
            else
                values[f].integer = slot->integer;
        }
        // Object id 0 asks for a new record instead of changing an existing one.
        if (m_table->WriteRecordProps(0, values) == 0) {
            AmdbLog(u"::CeWriteRecordProps() Failed: %u", ERROR_INVALID_PARAMETER);
            AmdbLog(u"EDB database write record failed !");
            return false;
        }
        ++inserted;
    }
    return true;
}

bool TableAccess::clearRecords()
{
    if (!m_table)
        return false;
    // Seeks the first record afresh after each deletion, so the loop does not depend on a position
    // in a record that is gone. It must stop when a deletion fails, or it would find the same
    // record again without end.
    for (ObjectId oid = m_table->Seek(Seek::First); oid != 0; oid = m_table->Seek(Seek::First)) {
        if (!m_table->DeleteRecord(oid)) {
            AmdbLog(u"Database::clearRecords(): CeDeleteRecord Failed : %u", ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    return true;
}

} // namespace Trelin::Services::AudioManager::amdb
