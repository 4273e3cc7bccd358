/*
 * Wraps a copied call record and works out the costlier parts on demand. The contact is looked up
 * once and remembered by a flag, while the number and name texts are made together under a once
 * flag. The time getters convert the record's file times on each call.
 */
#include "services/calllog/CallLogContact.h"

#include "services/contacts/PoomDatabase.h"

namespace Trelin::database {

void *CallLogContact::s_pvSwigType = nullptr;

CallLogContact::CallLogContact(const platform::pim::CallLogRecord &record) : m_record(record) {}

// A std::once_flag cannot be copied, so the copy starts with a fresh one and no texts; a contact
// already looked up is carried over.
CallLogContact::CallLogContact(const CallLogContact &other)
    : m_contact(other.m_contact), m_contactLooked(other.m_contactLooked), m_record(other.m_record)
{}

const CallLogContact::ContactPtr &CallLogContact::GetContact() const
{
    // UI thread only, as every use of the store.
    if (!m_contactLooked) {
        if (m_record.number && !m_record.number->empty())
            m_contact = services::contacts::PoomDatabase::Instance().GetContactByNumber(
                Bstrlib::BString(std::u16string_view(*m_record.number)));
        // Set after the lookup, so a throw leaves it false and the next call tries again, while a
        // number with no contact is not searched for twice.
        m_contactLooked = true;
    }
    return m_contact;
}

CallLogContact::~CallLogContact() = default;

void CallLogContact::MakeTexts() const
{
    std::call_once(m_textsMade, [this] {
        m_number = Text(m_record.number);
        m_name = Text(m_record.name);
    });
}

lodrin::optional<Bstrlib::BString> CallLogContact::GetNumber() const
{
    MakeTexts();
    return m_number;
}

lodrin::optional<Bstrlib::BString> CallLogContact::GetName() const
{
    MakeTexts();
    return m_name;
}

Services::Time CallLogContact::GetStartTime() const
{
    return Services::Time::FromFileTime(m_record.startTime).ToLocal();
}

Services::Time CallLogContact::GetEndTime() const
{
    return Services::Time::FromFileTime(m_record.endTime).ToLocal();
}

lodrin::optional<services::contacts::PoomContact *> CallLogContact::GetPoomContact() const
{
    const ContactPtr &contact = GetContact();
    if (!contact)
        return {};
    // A plain pointer that adds no count; it relies on this entry, or another holder, keeping the
    // contact alive.
    return lodrin::optional<services::contacts::PoomContact *>(contact.get());
}

lodrin::optional<Bstrlib::BString> CallLogContact::Text(const std::optional<std::u16string> &text)
{
    // An absent text stays absent, whereas an empty one comes back as an empty string.
    if (!text)
        return {};
    return lodrin::optional<Bstrlib::BString>(Bstrlib::BString(std::u16string_view(*text)));
}

} // namespace Trelin::database
