/*
 * Turns property lists and sort orders into the texts stored in ce_databases and back. The parsers
 * consume a string_view from the front through ParseNumber and Take, and stop at the first thing
 * that doesn't fit. FindTable reads a table's row through them, and FindDeclaredOrder then matches
 * a requested order against the result.
 */
#include "platform/cedb/CeSchema.h"

#include <charconv>

#include "platform/cedb/CeStatements.h"

namespace platform::cedb::schema {

namespace {

constexpr std::size_t kMaxSortOrders = 32;

// Takes the digits off the front of text. A sign, a blank or a number above 32 bits is refused,
// and text then stays as it was.
bool ParseNumber(std::string_view &text, std::uint32_t &value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool Take(std::string_view &text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::string FormatProps(const std::vector<std::uint32_t> &props)
{
    std::string out;
    for (std::size_t i = 0; i < props.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(props[i]);
    }
    return out;
}

std::string FormatSorts(const std::vector<SortOrder> &sorts)
{
    std::string out;
    for (std::size_t i = 0; i < sorts.size(); ++i) {
        if (i)
            out += ';';
        out += std::to_string(sorts[i].keyFlags) + ':';
        for (std::size_t p = 0; p < sorts[i].props.size(); ++p) {
            if (p)
                out += ',';
            out += std::to_string(sorts[i].props[p].propId) + '/' + std::to_string(sorts[i].props[p].flags);
        }
    }
    return out;
}

// "3,65567" gives two ids, and an empty text gives none and succeeds. After false, props may hold
// the ids read so far, so it must not be used.
bool ParseProps(std::string_view text, std::vector<std::uint32_t> &props)
{
    props.clear();
    while (!text.empty()) {
        std::uint32_t id = 0;
        if (!ParseNumber(text, id) || props.size() >= kMaxProperties)
            return false;
        props.push_back(id);
        if (!text.empty() && !Take(text, ','))
            return false;
    }
    return true;
}

bool ParseSorts(std::string_view text, std::vector<SortOrder> &sorts)
{
    sorts.clear();
    while (!text.empty()) {
        if (sorts.size() >= kMaxSortOrders)
            return false;
        SortOrder order;
        if (!ParseNumber(text, order.keyFlags) || !Take(text, ':'))
            return false;
        // An order needs at least one property: "512:" fails here. In "512:31/0;0:3/1" the missing
        // comma after 31/0 ends the first order, and the semicolon leads to the second.
        for (;;) {
            SortProperty prop;
            if (!ParseNumber(text, prop.propId) || !Take(text, '/') || !ParseNumber(text, prop.flags))
                return false;
            if (order.props.size() >= CEDB_MAXSORTPROP)
                return false;
            order.props.push_back(prop);
            if (!Take(text, ','))
                break;
        }
        sorts.push_back(std::move(order));
        if (!text.empty() && !Take(text, ';'))
            return false;
    }
    return true;
}

bool FindTable(CeStatements &statements, std::u16string_view name, TableInfo &info)
{
    const CeStatements::Loan find = statements.Lend("SELECT id, props, sorts FROM ce_databases WHERE name=?");
    if (!find->Bind(1, name).Step())
        return false;
    // Set before the description is parsed, so info may be partly filled when the result is false.
    info.id = find->Int(0);
    return !find->IsNull(1) && !find->IsNull(2) && ParseProps(find->Utf8(1), info.props) &&
           ParseSorts(find->Utf8(2), info.sorts);
}

// The key flags are not compared: a wanted 0:31/0 matches a declared 512:31/0, and the caller
// learns of uniqueness from the returned order. The pointer is into declared and lasts only as
// long as that vector is unchanged.
const SortOrder *FindDeclaredOrder(const std::vector<SortOrder> &declared, const SortOrder &wanted)
{
    for (const SortOrder &order : declared) {
        if (order.props.size() != wanted.props.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < order.props.size() && same; ++i)
            same = order.props[i].propId == wanted.props[i].propId &&
                   (order.props[i].flags & CEDB_SORT_DESCENDING) == (wanted.props[i].flags & CEDB_SORT_DESCENDING);
        if (same)
            return &order;
    }
    return nullptr;
}

} // namespace platform::cedb::schema
