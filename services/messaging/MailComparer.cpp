/*
 * Decides whether a message meets one condition, either from a contents-table row or from the
 * loaded message. Each IsMatch picks the value that its field name stands for and hands it to
 * Compare, which applies the operator. The row overloads come first, and only a Receiver condition
 * can leave them Undecided; the loaded message then has to settle it. A field that does not fit
 * the value's type throws instead of counting as a mismatch.
 */
#include "services/messaging/MailComparer.h"

#include "services/database/Exception.h"
#include "services/machine_status/MachineStatus.h"
#include "services/messaging/MailMessage.h"

namespace Trelin::database {

namespace pim = platform::pim;

namespace {

PhoneNumberSource g_phoneNumber = &Trelin::Services::MachineStatus::GetPhoneNumber;

bool IsField(const Bstrlib::BString &field, const char16_t *name) { return field.caselessEqual(Bstrlib::BString(name)); }

// A row that is too short, or a cell tagged PT_ERROR, reads as empty text. A missing sender
// therefore still goes through the comparison: it meets DoesNotEqual "x" but not Equals "x".
Bstrlib::BString RowText(const MailRow &row, int column)
{
    if (std::size_t(column) >= row.size() || pim::PropType(row[std::size_t(column)].tag) == pim::PT_ERROR)
        return {};
    return Bstrlib::BString(row[std::size_t(column)].value.text);
}

// Puts a backslash before each double quote, so a"b becomes a\"b; other characters, backslashes
// included, stay as they are.
Bstrlib::BString EscapeQuotes(const Bstrlib::BString &text)
{
    std::u16string out;
    for (const char16_t c : text.view()) {
        if (c == u'"')
            out += u'\\';
        out += c;
    }
    return Bstrlib::BString(out);
}

// A day has 864000000000 ticks of 100 nanoseconds, and the division drops the time of day:
// 1296000000000, a day and a half, gives 1 and so 2 January 1601, in UTC.
boost::gregorian::date DateOfFileTime(std::uint64_t fileTime)
{
    return boost::gregorian::date(1601, 1, 1) + boost::gregorian::days(long(fileTime / 864000000000ull));
}

} // namespace

// Returns the source it replaces so that the caller can put it back. A null source is allowed and
// leaves Receiver row conditions undecided.
PhoneNumberSource UsePhoneNumberSource(PhoneNumberSource source)
{
    const PhoneNumberSource previous = g_phoneNumber;
    g_phoneNumber = source;
    return previous;
}

MatchResult MailComparer<Bstrlib::BString>::Compare(const Bstrlib::BString &left) const
{
    bool result = false;
    switch (m_operator) {
    case Equals: result = left == m_value; break;
    case DoesNotEqual: result = !(left == m_value); break;
    case LT: result = left < m_value; break;
    case GT: result = left > m_value; break;
    case LTE: result = left <= m_value; break;
    case GTE: result = left >= m_value; break;
    case Like:
    default: result = false; break;
    }
    return result ? Match : NoMatch;
}

MatchResult MailComparer<Bstrlib::BString>::IsMatch(MailMessage &message) const
{
    if (IsField(m_field, u"Sender"))
        return Compare(message.GetSender());
    if (IsField(m_field, u"SenderAddress")) {
        const Bstrlib::BString address = message.GetSenderAddress();
        const MatchResult first = Compare(address);
        // An address that fails as stored gets a second try in its raw form; a match on either is
        // enough.
        return first == Match ? first : Compare(MailMessage::GetRawAddress(address));
    }
    // A loaded message is compared by its body text, a table row by its subject;
    // for an SMS the two are the same text.
    if (IsField(m_field, u"Subject"))
        return Compare(message.GetBody());
    if (IsField(m_field, u"Receiver"))
        return Compare(message.GetReceiver());
    throw Exception(Bstrlib::BString(u"Attempted to compare a non-string field to a string"),
                    "MailComparer<class Bstrlib::BString>::IsMatch", 151);
}

MatchResult MailComparer<Bstrlib::BString>::IsMatch(const MailRow &row, bool inReceiveFolder) const
{
    if (IsField(m_field, u"Sender"))
        return Compare(RowText(row, RowSenderName));
    if (IsField(m_field, u"SenderAddress")) {
        const Bstrlib::BString address = RowText(row, RowSenderAddress);
        // Up to three spellings are tried: as stored, with quotes escaped, and raw. One match is
        // enough, whatever the operator.
        if (Compare(address) == Match || Compare(EscapeQuotes(address)) == Match)
            return Match;
        return Compare(MailMessage::GetRawAddress(address));
    }
    if (IsField(m_field, u"Subject"))
        return Compare(RowText(row, RowSubject));
    if (IsField(m_field, u"Receiver")) {
        // A row carries no recipient; in the receive folder the receiver is this
        // phone. Only a certain match is decided here, under any operator; the
        // rest is decided on the loaded message.
        if (!inReceiveFolder)
            return Undecided;
        const Bstrlib::BString own = g_phoneNumber ? g_phoneNumber() : Bstrlib::BString();
        if (own.length() == 0)
            return Undecided;
        bool match;
        if (m_operator == Equals)
            match = own.caselessEqual(m_value);
        else if (m_operator == DoesNotEqual)
            match = !own.caselessEqual(m_value);
        else
            match = Compare(own) == Match;
        // NoMatch here would make ReadMessagesFromFolder drop the row before the message's own
        // receiver was looked at.
        return match ? Match : Undecided;
    }
    throw Exception(Bstrlib::BString(u"Attempted to compare a non-string field to a string"),
                    "MailComparer<class Bstrlib::BString>::IsMatch", 115);
}

MatchResult MailComparer<boost::gregorian::date>::Compare(std::uint64_t fileTime) const
{
    // A special date, such as not_a_date_time, is no calendar day to compare with, so it matches
    // under no operator, DoesNotEqual included.
    if (m_value.is_special())
        return NoMatch;
    // Whole days are compared, so a message delivered at 23:59 on the condition's day equals it
    // and is not GT.
    const boost::gregorian::date day = DateOfFileTime(fileTime);
    bool result = false;
    switch (m_operator) {
    case Equals: result = day == m_value; break;
    case DoesNotEqual: result = day != m_value; break;
    case LT: result = day < m_value; break;
    case GT: result = day > m_value; break;
    case LTE: result = day <= m_value; break;
    case GTE: result = day >= m_value; break;
    case Like:
    default: result = false; break;
    }
    return result ? Match : NoMatch;
}

MatchResult MailComparer<boost::gregorian::date>::IsMatch(MailMessage &message) const
{
    if (!IsField(m_field, u"DeliveryTime"))
        throw Exception(Bstrlib::BString(u"Attempted to compare a non-time field to a time"),
                        "MailComparer<class boost::gregorian::date>::IsMatch", 179);
    return Compare(message.GetDeliveryFileTime());
}

MatchResult MailComparer<boost::gregorian::date>::IsMatch(const MailRow &row, bool) const
{
    if (!IsField(m_field, u"DeliveryTime"))
        throw Exception(Bstrlib::BString(u"Attempted to compare a non-time field to a time"),
                        "MailComparer<class boost::gregorian::date>::IsMatch", 165);
    // Without a usable delivery time the value stays 0, which is 1 January 1601; such a row meets
    // LT for any later date.
    std::uint64_t fileTime = 0;
    if (std::size_t(RowDeliveryTime) < row.size() && pim::PropType(row[RowDeliveryTime].tag) != pim::PT_ERROR)
        fileTime = std::uint64_t(row[RowDeliveryTime].value.integer);
    return Compare(fileTime);
}

} // namespace Trelin::database
