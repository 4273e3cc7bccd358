#pragma once
// How a volume describes its tables: each table's property ids and sort orders as
// short texts of numbers ("3,65567" and "512:31/0;0:65567/1,131103/0"). Parsing
// refuses anything malformed or too large, since the volume file is outside data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cedb/CeDbTypes.h"

namespace platform::cedb {
class CeStatements;
}

namespace platform::cedb::schema {

struct TableInfo {
    std::int64_t id = 0;
    std::vector<std::uint32_t> props;
    std::vector<SortOrder> sorts;
};

std::string FormatProps(const std::vector<std::uint32_t> &props);
std::string FormatSorts(const std::vector<SortOrder> &sorts);
bool ParseProps(std::string_view text, std::vector<std::uint32_t> &props);
bool ParseSorts(std::string_view text, std::vector<SortOrder> &sorts);

// False when the table does not exist or its description is malformed.
bool FindTable(CeStatements &statements, std::u16string_view name, TableInfo &info);
// The declared order with the same properties and property flags, or null.
const SortOrder *FindDeclaredOrder(const std::vector<SortOrder> &declared, const SortOrder &wanted);

} // namespace platform::cedb::schema
