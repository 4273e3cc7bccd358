#pragma once
// A filter of a store's query; each store renders it in its own query language.
#include <memory>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "foundation/BString.h"
#include "services/database/DatabaseTypes.h"

namespace Trelin::database {

class IWhereCondition {
public:
    virtual ~IWhereCondition() = default;

    virtual void SetCondition(const Bstrlib::BString &field, Operator op, bool value) = 0;
    virtual void SetCondition(const Bstrlib::BString &field, Operator op, int value) = 0;
    virtual void SetCondition(const Bstrlib::BString &field, Operator op, const boost::gregorian::date &value) = 0;
    virtual void SetCondition(const Bstrlib::BString &field, Operator op, const Bstrlib::BString &value) = 0;
    virtual void Join(BooleanOperator op, const std::shared_ptr<IWhereCondition> &other) = 0;

    static void *s_pvSwigType;
};

} // namespace Trelin::database
