#pragma once
// One comparison of a mail condition: a named message field, an operator and a
// value. It decides on a loaded message, and on a contents-table row where it
// may stay undecided (a row carries no recipient).
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <memory>

#include "foundation/BString.h"
#include "platform/pim/MessageTypes.h"
#include "services/database/DatabaseTypes.h"

namespace Trelin::database {

class MailMessage;

enum MatchResult : int { Match = 0, NoMatch = 1, Undecided = 2 };

// A contents-table row in the column order the mail database reads.
using MailRow = platform::pim::PropRow;
enum MailRowColumn : int {
    RowEntryId = 0, RowSenderName, RowSenderAddress, RowSubject, RowDeliveryTime, RowSize, RowClass, RowFlags, RowStatus,
    RowColumnCount
};

class MailComparerBase {
public:
    MailComparerBase(const Bstrlib::BString &field, Operator op) : m_field(field), m_operator(op) {}
    virtual ~MailComparerBase() = default;

    virtual MatchResult IsMatch(MailMessage &message) const = 0;
    virtual MatchResult IsMatch(const MailRow &row, bool inReceiveFolder) const = 0;
    virtual std::shared_ptr<MailComparerBase> Clone() const = 0;

    const Bstrlib::BString &GetField() const noexcept { return m_field; }
    Operator GetOperator() const noexcept { return m_operator; }

protected:
    Bstrlib::BString m_field;
    Operator m_operator;
};

template <class Value>
class MailComparer;

template <>
class MailComparer<Bstrlib::BString> final : public MailComparerBase {
public:
    MailComparer(const Bstrlib::BString &field, Operator op, const Bstrlib::BString &value)
        : MailComparerBase(field, op), m_value(value)
    {
    }
    MatchResult IsMatch(MailMessage &message) const override;
    MatchResult IsMatch(const MailRow &row, bool inReceiveFolder) const override;
    std::shared_ptr<MailComparerBase> Clone() const override { return std::make_shared<MailComparer>(*this); }

private:
    MatchResult Compare(const Bstrlib::BString &left) const;
    Bstrlib::BString m_value;
};

template <>
class MailComparer<boost::gregorian::date> final : public MailComparerBase {
public:
    MailComparer(const Bstrlib::BString &field, Operator op, const boost::gregorian::date &value)
        : MailComparerBase(field, op), m_value(value)
    {
    }
    MatchResult IsMatch(MailMessage &message) const override;
    MatchResult IsMatch(const MailRow &row, bool inReceiveFolder) const override;
    std::shared_ptr<MailComparerBase> Clone() const override { return std::make_shared<MailComparer>(*this); }

private:
    MatchResult Compare(std::uint64_t fileTime) const;
    boost::gregorian::date m_value;
};

// The device's own phone number, against which a "Receiver" row condition
// decides; tests may put their own in place.
using PhoneNumberSource = Bstrlib::BString (*)();
PhoneNumberSource UsePhoneNumberSource(PhoneNumberSource source);

} // namespace Trelin::database
