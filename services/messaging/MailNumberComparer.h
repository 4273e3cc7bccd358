#pragma once
// A comparison of a message's sender address or receiver with a phone number,
// as one number: written with or without spaces, dashes or brackets, with or
// without its country prefix (platform::pim::SameNumber, the rule the contact
// store finds callers by). A conversation is one person's, whichever way the
// network or the person wrote the number.
#include "services/messaging/MailComparer.h"

namespace Trelin::database {

class MailNumberComparer final : public MailComparerBase {
public:
    // Field "SenderAddress" or "Receiver"; any other is refused at evaluation. A
    // receiver may also be the number's name as the phone wrote it for a text
    // sent to a contact (its file-as name); empty for none.
    MailNumberComparer(const Bstrlib::BString &field, const Bstrlib::BString &number,
                       const Bstrlib::BString &name = Bstrlib::BString());

    MatchResult IsMatch(MailMessage &message) const override;
    // A row refuses another sender's address and leaves the rest to the loaded
    // message; it carries no receiver, which stays undecided.
    MatchResult IsMatch(const MailRow &row, bool inReceiveFolder) const override;
    std::shared_ptr<MailComparerBase> Clone() const override { return std::make_shared<MailNumberComparer>(*this); }

private:
    MatchResult Compare(const Bstrlib::BString &text) const;
    Bstrlib::BString m_number;
    Bstrlib::BString m_name;
};

} // namespace Trelin::database
