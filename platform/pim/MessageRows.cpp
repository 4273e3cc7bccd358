/*
 * Turns a message row into the property values a caller asked for. ReadMessageProps runs a
 * prepared statement for one row and hands the result to FillMessageProps, which picks a column
 * for each tag and wraps it with the small value builders. The column numbers used here must stay
 * in step with the order of kMessageColumns.
 */
#include "platform/pim/MessageRows.h"

#include <string>

namespace platform::pim::messagedb {

PropValue MissingValue(std::uint32_t tag)
{
    return {ErrorTag(tag), {}};
}
PropValue TextValue(std::uint32_t tag, std::u16string_view text)
{
    return {tag, PropertyValue::Text(std::u16string(text))};
}
PropValue IntegerValue(std::uint32_t tag, std::int64_t value)
{
    return {tag, PropertyValue::Integer(value)};
}
PropValue BytesValue(std::uint32_t tag, const EntryId &id)
{
    return {tag, PropertyValue::Bytes(id)};
}

// Returns fixed column names, never caller text. Null means the tag cannot be sorted by, so
// callers must check before using it.
const char *SortColumn(std::uint32_t tag)
{
    switch (tag) {
    case PR_MESSAGE_DELIVERY_TIME: return "delivery";
    case PR_SENDER_NAME_W: return "sender";
    case PR_SUBJECT_W: return "subject";
    case PR_CONTENT_LENGTH: return "size";
    default: return nullptr;
    }
}

void FillMessageProps(const Statement &s, std::int64_t row, const std::vector<std::uint32_t> &tags, PropRow &out)
{
    // The output holds one value per tag in the order asked, so callers can index it by tag
    // position; unknown tags and null columns become error-tagged entries instead of being
    // skipped.
    out.clear();
    out.reserve(tags.size());
    for (const std::uint32_t tag : tags) {
        auto text = [&](int c) {
            return s.IsNull(c) ? MissingValue(tag) : TextValue(tag, s.Text(c));
        };
        auto number = [&](int c) {
            return s.IsNull(c) ? MissingValue(tag) : IntegerValue(tag, s.Int(c));
        };
        switch (tag) {
        case PR_ENTRYID: out.push_back(BytesValue(tag, MakeId(Kind::Message, row))); break;
        case PR_MESSAGE_CLASS_W: out.push_back(text(0)); break;
        case PR_SENDER_NAME_W: out.push_back(text(1)); break;
        case PR_SENDER_EMAIL_ADDRESS_W: out.push_back(text(2)); break;
        case PR_SUBJECT_W: out.push_back(text(3)); break;
        case PR_MESSAGE_DELIVERY_TIME: out.push_back(number(4)); break;
        case PR_CONTENT_LENGTH: out.push_back(number(5)); break;
        case PR_MESSAGE_FLAGS: out.push_back(number(6)); break;
        case PR_MSG_STATUS: out.push_back(number(7)); break;
        default: out.push_back(MissingValue(tag)); break;
        }
    }
}

bool ReadMessageProps(Statement &s, std::int64_t row, const std::vector<std::uint32_t> &tags, PropRow &out)
{
    s.Bind(1, row);
    const bool found = s.Step();
    // The values are taken before the reset, which ends the current row. When the row is not
    // found, `out` keeps its old content.
    if (found)
        FillMessageProps(s, row, tags, out);
    s.Reset();
    return found;
}

} // namespace platform::pim::messagedb
