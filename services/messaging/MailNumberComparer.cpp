/*
 * Decides whether a message's sender address or receiver is a given phone number, leaving the
 * notion of equal numbers to SameNumber. A loaded message gets a final answer; a table row gets
 * only NoMatch or Undecided, so that a query drops other senders' rows cheaply and settles the
 * rest after loading. A field other than the two throws from either IsMatch.
 */
#include "services/messaging/MailNumberComparer.h"

#include "platform/pim/ContactSchema.h"
#include "services/database/Exception.h"
#include "services/messaging/MailMessage.h"

namespace Trelin::database {

namespace {

bool IsNumberField(const Bstrlib::BString &field, const char16_t *name)
{
    return field.caselessEqual(Bstrlib::BString(name));
}

[[noreturn]] void RefuseNumberField()
{
    throw Exception(Bstrlib::BString(u"A number is compared with a sender address or a receiver only"),
                    "Trelin::database::MailNumberComparer::IsMatch", 0);
}

} // namespace

MailNumberComparer::MailNumberComparer(const Bstrlib::BString &field, const Bstrlib::BString &number,
                                       const Bstrlib::BString &name)
    : MailComparerBase(field, Equals), m_number(number), m_name(name)
{}

MatchResult MailNumberComparer::Compare(const Bstrlib::BString &text) const
{
    return platform::pim::SameNumber(text.view(), m_number.view()) ? Match : NoMatch;
}

MatchResult MailNumberComparer::IsMatch(MailMessage &message) const
{
    if (IsNumberField(m_field, u"SenderAddress")) {
        const Bstrlib::BString address = message.GetSenderAddress();
        // The address may be a bare number or a name with the number in angle brackets, so Ann
        // <123> is tried whole and then as 123.
        return Compare(address) == Match ? Match : Compare(MailMessage::GetRawAddress(address));
    }
    if (IsNumberField(m_field, u"Receiver")) {
        const Bstrlib::BString receiver = message.GetReceiver();
        // Without the length test an empty receiver would match a comparer given no name.
        if (m_name.length() > 0 && receiver == m_name)
            return Match;
        return Compare(receiver);
    }
    RefuseNumberField();
}

MatchResult MailNumberComparer::IsMatch(const MailRow &row, bool) const
{
    if (IsNumberField(m_field, u"SenderAddress")) {
        // A row without an address is refused here and not left to the loaded message.
        if (std::size_t(RowSenderAddress) >= row.size() ||
            platform::pim::PropType(row[RowSenderAddress].tag) == platform::pim::PT_ERROR)
            return NoMatch;
        // A row of the number is decided again once loaded, so that the thread
        // takes all of its messages as they are placed; other senders' go here.
        const Bstrlib::BString address(row[RowSenderAddress].value.text);
        const bool same = Compare(address) == Match || Compare(MailMessage::GetRawAddress(address)) == Match;
        return same ? Undecided : NoMatch;
    }
    if (IsNumberField(m_field, u"Receiver"))
        return Undecided;
    RefuseNumberField();
}

} // namespace Trelin::database
