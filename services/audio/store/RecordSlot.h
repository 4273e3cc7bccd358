#pragma once
// One field of a record struct: the integer itself or a pointer to a terminated
// UTF-16 copy of the string (the shared empty string when the store has none).
#include <cstdint>

namespace Trelin::Services::AudioManager::amdb {

union RecordSlot {
    std::int32_t integer;
    const char16_t *text;
};
static_assert(sizeof(RecordSlot) == sizeof(void *));

inline constexpr char16_t kEmptyText[] = u"";

// A record: the selected fields' slots in field order.
using Record = const RecordSlot *;

} // namespace Trelin::Services::AudioManager::amdb
