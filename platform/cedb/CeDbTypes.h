#pragma once
// The property database's numbers as the phone platform fixes them: value types,
// sort flags, seek kinds and the error codes callers test.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::cedb {

// A property id is (index << 16) | value type.
inline constexpr std::uint16_t CEVT_I4 = 3;
inline constexpr std::uint16_t CEVT_LPWSTR = 31;
inline constexpr std::uint16_t TypeOf(std::uint32_t propId) { return static_cast<std::uint16_t>(propId & 0xFFFF); }

inline constexpr std::uint32_t CEDB_SORT_DESCENDING = 0x1;
inline constexpr std::uint32_t CEDB_SORT_UNIQUE = 0x200;
inline constexpr std::size_t CEDB_MAXSORTPROP = 16;
inline constexpr std::size_t kMaxProperties = 32;

inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_INVALID_DATA = 13;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr std::uint32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr std::uint32_t ERROR_KEY_DELETED = 1018;
inline constexpr std::uint32_t ERROR_DISK_FULL = 112;

using ObjectId = std::uint32_t; // 0 is no record

struct SortProperty {
    std::uint32_t propId = 0;
    std::uint32_t flags = 0; // CEDB_SORT_DESCENDING
};

// One sort order of a table: up to 16 properties, most significant first.
struct SortOrder {
    std::uint32_t keyFlags = 0; // CEDB_SORT_UNIQUE
    std::vector<SortProperty> props;
};

// One property of a record. A string or integer as its id's type says; a property
// the record does not hold reads with present false.
struct PropValue {
    std::uint32_t propId = 0;
    bool present = false;
    std::int32_t integer = 0;
    std::u16string text;
};

enum class Seek {
    First,          // the first record in the open order
    Next,           // one record forward
    FirstEqual,     // the first record whose leading sort properties equal the values
    NextEqual,      // the next record that still equals the values
};

} // namespace platform::cedb
