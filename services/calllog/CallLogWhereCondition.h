#pragma once
// The one condition the call log understands: "Filter" equal to a direction
// filter (All 0, Missed 1, Incoming 2, Outgoing 3; any other number keeps no call).
#include <cstdint>

#include "platform/pim/CallLog.h"
#include "services/database/IWhereCondition.h"

namespace Trelin::database {

class CallLogWhereCondition : public IWhereCondition {
public:
    enum Filter : std::int32_t { All = 0, Missed = 1, Incoming = 2, Outgoing = 3 };

    // Only the integer form; the others and Join throw Trelin::Exception.
    void SetCondition(const Bstrlib::BString &field, Operator op, bool value) override;
    void SetCondition(const Bstrlib::BString &field, Operator op, int value) override;
    void SetCondition(const Bstrlib::BString &field, Operator op, const boost::gregorian::date &value) override;
    void SetCondition(const Bstrlib::BString &field, Operator op, const Bstrlib::BString &value) override;
    void Join(BooleanOperator op, const std::shared_ptr<IWhereCondition> &other) override;

    std::int32_t GetFilter() const noexcept { return m_filter; }
    // Whether a call of this direction passes the filter.
    bool Keeps(std::uint32_t direction) const noexcept;

private:
    std::int32_t m_filter = All;
};

} // namespace Trelin::database
