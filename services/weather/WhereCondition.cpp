/*
 * Holds one link of a search condition and its way to the next. The text overload of SetCondition
 * is the one that stores; the int overload passes through it, and the bool and date overloads
 * refuse.
 */
#include "services/weather/WhereCondition.h"

#include <stdexcept>

namespace Trelin::Services::CitiesDatabase {

void WhereCondition::SetCondition(const Bstrlib::BString &, database::Operator, bool)
{
    throw std::runtime_error("Invalid condition value type");
}

void WhereCondition::SetCondition(const Bstrlib::BString &field, database::Operator op, int value)
{
    Bstrlib::BString text;
    text.format(u"%i", value);
    // The call is virtual, so a subclass that overrides the text overload also receives integers;
    // 194 arrives as "194".
    SetCondition(field, op, text);
}

void WhereCondition::SetCondition(const Bstrlib::BString &, database::Operator, const boost::gregorian::date &)
{
    throw std::runtime_error("Invalid condition value type");
}

void WhereCondition::SetCondition(const Bstrlib::BString &field, database::Operator op, const Bstrlib::BString &value)
{
    if (field.length() == 0 || value.length() == 0)
        throw std::runtime_error("Precondition failure.");
    m_field = field;
    m_op = op;
    m_value = value;
}

// A condition has one successor at most: the later of And and Or wins, and a null next ends the
// chain.
void WhereCondition::And(std::shared_ptr<WhereCondition> next)
{
    m_andNext = std::move(next);
    m_orNext.reset();
}

void WhereCondition::Or(std::shared_ptr<WhereCondition> next)
{
    m_orNext = std::move(next);
    m_andNext.reset();
}

} // namespace Trelin::Services::CitiesDatabase
