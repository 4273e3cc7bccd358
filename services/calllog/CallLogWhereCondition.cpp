/*
 * Holds one integer filter and tests call directions against it. Of the SetCondition overloads
 * only the integer one stores anything; the others throw, as does Join, so a condition never
 * combines with another. Keeps then reads the stored number for each call.
 */
#include "services/calllog/CallLogWhereCondition.h"

#include "services/database/Exception.h"

namespace Trelin::database {

namespace {
constexpr const char *kSetCondition = "Trelin::database::CallLogWhereCondition::SetCondition";
}

void CallLogWhereCondition::SetCondition(const Bstrlib::BString &, Operator, const Bstrlib::BString &)
{
    throw Exception(Bstrlib::BString(u"There are no string properties on CallLog Queries"), kSetCondition, __LINE__);
}

void CallLogWhereCondition::SetCondition(const Bstrlib::BString &, Operator, const boost::gregorian::date &)
{
    throw Exception(Bstrlib::BString(u"There are no date properties on CallLog Queries"), kSetCondition, __LINE__);
}

void CallLogWhereCondition::SetCondition(const Bstrlib::BString &field, Operator op, int value)
{
    // The operator is tested before the field name, so a call wrong in both reports the operator.
    // Both tests come before the store, and a throw leaves the earlier filter in place.
    if (op != Equals)
        throw Exception(Bstrlib::BString(u"Unexpected Operator"), kSetCondition, __LINE__);
    if (!field.caselessEqual(Bstrlib::BString(u"Filter")))
        throw Exception(Bstrlib::BString(u"Unexpected FieldName for CallLog Queries"), kSetCondition, __LINE__);
    // Stored without a range check; a later call replaces the value rather than adding to it.
    m_filter = value;
}

void CallLogWhereCondition::SetCondition(const Bstrlib::BString &, Operator, bool)
{
    throw Exception(Bstrlib::BString(u"There are no bool properties on CallLog Queries"), kSetCondition, __LINE__);
}

void CallLogWhereCondition::Join(BooleanOperator, const std::shared_ptr<IWhereCondition> &)
{
    throw Exception(Bstrlib::BString(u"Join Condition Not Supported in CallLog Queries"),
                    "Trelin::database::CallLogWhereCondition::Join", __LINE__);
}

bool CallLogWhereCondition::Keeps(std::uint32_t direction) const noexcept
{
    // Filter numbers are mapped to the platform's direction constants here, not compared with them
    // directly. With the filter at 1, only a direction equal to IOM_MISSED passes.
    switch (m_filter) {
    case All:
        return true;
    case Missed:
        return direction == platform::pim::IOM_MISSED;
    case Incoming:
        return direction == platform::pim::IOM_INCOMING;
    case Outgoing:
        return direction == platform::pim::IOM_OUTGOING;
    // Reached by numbers outside the enum, such as 7, which SetCondition accepts.
    default:
        return false;
    }
}

} // namespace Trelin::database
