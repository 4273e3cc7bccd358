/*
 * Decides whether an arriving message belongs before a listed one, by the field the sort text
 * names. Compare works that field out through FieldOf on each call, except while a Pass lives:
 * then it uses the field stored at the start and takes body texts through CachedBody.
 */
#include "services/messaging/MailSortBy.h"

#include "services/messaging/MailMessage.h"

namespace Trelin::database {

void *MailSortBy::s_pvSwigType = nullptr;

// Keyed by the message's address, so within a Pass a body keeps the text first read. Compare holds
// two of these references at once; a later insertion into an unordered_map leaves them valid.
const Bstrlib::BString &MailSortBy::CachedBody(MailMessage &message) const
{
    auto it = m_bodies.find(&message);
    if (it == m_bodies.end())
        it = m_bodies.emplace(&message, message.GetBody()).first;
    return it->second;
}

MailSortBy::Field MailSortBy::FieldOf(const Bstrlib::BString &text)
{
    if (text.caselessEqual(Bstrlib::BString(u"Sender")))
        return Field::Sender;
    if (text.caselessEqual(Bstrlib::BString(u"Receiver")))
        return Field::Receiver;
    if (text.caselessEqual(Bstrlib::BString(u"Subject")))
        return Field::Subject;
    if (text.caselessEqual(Bstrlib::BString(u"DeliveryTime")))
        return Field::DeliveryTime;
    if (text.caselessEqual(Bstrlib::BString(u"Size")))
        return Field::Size;
    return Field::Other;
}

bool MailSortBy::Compare(MailMessage &newMessage, MailMessage &listed) const
{
    bool before;
    switch (m_caching ? m_field : FieldOf(GetSortText())) {
    case Field::Sender:
        before = newMessage.GetSender() < listed.GetSender();
        break;
    case Field::Receiver:
        before = newMessage.GetReceiver() < listed.GetReceiver();
        break;
    case Field::Subject:
        // Placed by body text, as a loaded message's "Subject" condition reads it.
        before = m_caching ? CachedBody(newMessage) < CachedBody(listed) : newMessage.GetBody() < listed.GetBody();
        break;
    case Field::DeliveryTime: {
        const std::uint64_t a = newMessage.GetDeliveryFileTime();
        const std::uint64_t b = listed.GetDeliveryFileTime();
        // Zero counts as no time: a = 5, b = 0 gives true, a = 0, b = 5 false.
        before = a && b ? a < b : a != 0;
        break;
    }
    case Field::Size:
        before = newMessage.GetSize() < listed.GetSize();
        break;
    default:
        before = true;
        break;
    }
    // Negating also flips ties: two sizes of 10 give false ascending, placing the new message
    // after its equal, but true descending, placing it before.
    return GetDirection() == Descending ? !before : before;
}

bool MailSortBy::IsOrderedByStore() const
{
    return GetSortText().caselessEqual(Bstrlib::BString(u"DeliveryTime")) ||
           GetSortText().caselessEqual(Bstrlib::BString(u"Size"));
}

std::shared_ptr<MailSortBy> MailSortBy::Clone() const
{
    auto copy = std::make_shared<MailSortBy>();
    copy->SORTBY(GetSortText(), GetDirection());
    return copy;
}

} // namespace Trelin::database
