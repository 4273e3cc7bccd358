#include "services/messaging/MailSortBy.h"

#include "services/messaging/MailMessage.h"

namespace Trelin::database {

void *MailSortBy::s_pvSwigType = nullptr;

const Bstrlib::BString &MailSortBy::CachedBody(MailMessage &message) const
{
    auto it = m_bodies.find(&message);
    if (it == m_bodies.end())
        it = m_bodies.emplace(&message, message.GetBody()).first;
    return it->second;
}

bool MailSortBy::Compare(MailMessage &newMessage, MailMessage &listed) const
{
    const Bstrlib::BString &field = GetSortText();
    bool before;
    if (field.caselessEqual(Bstrlib::BString(u"Sender"))) {
        before = newMessage.GetSender() < listed.GetSender();
    } else if (field.caselessEqual(Bstrlib::BString(u"Receiver"))) {
        before = newMessage.GetReceiver() < listed.GetReceiver();
    } else if (field.caselessEqual(Bstrlib::BString(u"Subject"))) {
        // Placed by body text, as a loaded message's "Subject" condition reads it.
        before = m_caching ? CachedBody(newMessage) < CachedBody(listed) : newMessage.GetBody() < listed.GetBody();
    } else if (field.caselessEqual(Bstrlib::BString(u"DeliveryTime"))) {
        const std::uint64_t a = newMessage.GetDeliveryFileTime();
        const std::uint64_t b = listed.GetDeliveryFileTime();
        before = a && b ? a < b : a != 0;
    } else if (field.caselessEqual(Bstrlib::BString(u"Size"))) {
        before = newMessage.GetSize() < listed.GetSize();
    } else {
        before = true;
    }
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
