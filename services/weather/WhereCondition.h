#pragma once
// A condition of a cities search: a field, an operator and a value, optionally
// followed by another condition joined with AND or OR. Fields are the columns of
// the cities table; values are always bound as parameters, never put into SQL.
#include <memory>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "foundation/BString.h"
#include "services/database/DatabaseTypes.h"

namespace Trelin::Services::CitiesDatabase {

class WhereCondition {
public:
    virtual ~WhereCondition() = default;

    // Throws "Invalid condition value type".
    virtual void SetCondition(const Bstrlib::BString &field, database::Operator op, bool value);
    // The value as decimal text.
    virtual void SetCondition(const Bstrlib::BString &field, database::Operator op, int value);
    // Throws "Invalid condition value type".
    virtual void SetCondition(const Bstrlib::BString &field, database::Operator op, const boost::gregorian::date &value);
    // Field and value must not be empty ("Precondition failure.").
    virtual void SetCondition(const Bstrlib::BString &field, database::Operator op, const Bstrlib::BString &value);
    virtual void And(std::shared_ptr<WhereCondition> next);
    virtual void Or(std::shared_ptr<WhereCondition> next);

    const Bstrlib::BString &GetField() const noexcept { return m_field; }
    database::Operator GetOperator() const noexcept { return m_op; }
    const Bstrlib::BString &GetValue() const noexcept { return m_value; }
    const std::shared_ptr<WhereCondition> &GetAndNext() const noexcept { return m_andNext; }
    const std::shared_ptr<WhereCondition> &GetOrNext() const noexcept { return m_orNext; }

private:
    Bstrlib::BString m_field;
    database::Operator m_op = database::Equals;
    Bstrlib::BString m_value;
    std::shared_ptr<WhereCondition> m_andNext;
    std::shared_ptr<WhereCondition> m_orNext;
};

} // namespace Trelin::Services::CitiesDatabase
