/*
 * Holds one comparison plus a chain of joined conditions and answers whether a message or a table
 * row passes them. Both IsMatch overloads hand Evaluate a small callable, so the walk over the
 * chain exists once. Bool and int values are refused by exception; date and text values become a
 * comparer.
 */
#include "services/messaging/MailWhereCondition.h"

#include "services/database/Exception.h"

namespace Trelin::database {

void *MailWhereCondition::s_pvSwigType = nullptr;

namespace {
constexpr const char *kSetCondition = "Trelin::database::MailWhereCondition::SetCondition";
constexpr const char *kIsMatch = "Trelin::database::MailWhereCondition::IsMatch";
} // namespace

void MailWhereCondition::SetCondition(const Bstrlib::BString &, Operator, bool)
{
    throw Exception(Bstrlib::BString(u"There are no bool properties on Mail Messages"), kSetCondition, 229);
}

void MailWhereCondition::SetCondition(const Bstrlib::BString &, Operator, int)
{
    throw Exception(Bstrlib::BString(u"There are no int properties on Mail Messages"), kSetCondition, 224);
}

void MailWhereCondition::SetCondition(const Bstrlib::BString &field, Operator op, const boost::gregorian::date &value)
{
    // Replaces only the comparison; conditions joined earlier stay.
    m_comparer = std::make_shared<MailComparer<boost::gregorian::date>>(field, op, value);
}

void MailWhereCondition::SetCondition(const Bstrlib::BString &field, Operator op, const Bstrlib::BString &value)
{
    m_comparer = std::make_shared<MailComparer<Bstrlib::BString>>(field, op, value);
}

void MailWhereCondition::Join(BooleanOperator op, const std::shared_ptr<IWhereCondition> &other)
{
    // The cast gives null for a null pointer too, so that is refused as well. The joined condition
    // is shared, not copied: changing it later changes this filter.
    auto mail = std::dynamic_pointer_cast<MailWhereCondition>(other);
    if (!mail)
        throw Exception(Bstrlib::BString(u"Only mail conditions can be joined to a mail condition"),
                        "Trelin::database::MailWhereCondition::Join", 0);
    m_joins.emplace_back(op, std::move(mail));
}

template <class Evaluator>
MatchResult MailWhereCondition::Evaluate(Evaluator &&evaluate, int line) const
{
    // Without a comparison of its own the condition matches everything, and its joins are not
    // looked at.
    if (!m_comparer)
        return Match;
    MatchResult answer = evaluate(*m_comparer);
    // Match And NoMatch Or Match runs all three parts and ends in Match. An undecided answer stops
    // the walk at either operator and is returned as it is.
    for (const auto &[op, condition] : m_joins) {
        if (op == And) {
            if (answer != Match)
                return answer;
        } else if (op == Or) {
            if (answer != NoMatch)
                return answer;
        } else {
            throw Exception(Bstrlib::BString(u"Unexcpected boolean operator"), kIsMatch, line);
        }
        // The callable takes auto because it gets the comparer first and whole conditions here,
        // which evaluate their own joins.
        answer = evaluate(*condition);
    }
    return answer;
}

MatchResult MailWhereCondition::IsMatch(MailMessage &message) const
{
    return Evaluate([&](const auto &part) { return part.IsMatch(message); }, 324);
}

MatchResult MailWhereCondition::IsMatch(const MailRow &row, bool inReceiveFolder) const
{
    return Evaluate([&](const auto &part) { return part.IsMatch(row, inReceiveFolder); }, 278);
}

std::shared_ptr<MailWhereCondition> MailWhereCondition::Clone() const
{
    auto copy = std::make_shared<MailWhereCondition>();
    if (m_comparer)
        copy->m_comparer = m_comparer->Clone();
    copy->m_includeSentItems = m_includeSentItems;
    // Joined conditions are cloned in turn, so the copy shares none with the original.
    for (const auto &[op, condition] : m_joins)
        copy->m_joins.emplace_back(op, condition->Clone());
    return copy;
}

} // namespace Trelin::database
