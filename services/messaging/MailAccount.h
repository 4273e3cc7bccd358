/*
 * A small value with an account's name and transport provider, set when it is made and afterwards
 * changed only by assignment. It can be copied, so lists and query results can hold accounts of
 * their own.
 */
#pragma once
// A mail account: one message store the messaging pages offer.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::database {

class MailAccount {
public:
    MailAccount() = default;
    MailAccount(const Bstrlib::BString &name, const Bstrlib::BString &provider) : m_name(name), m_provider(provider) {}
    virtual ~MailAccount() = default;
    MailAccount(const MailAccount &) = default;
    MailAccount &operator=(const MailAccount &) = default;

    // A reference into this account, valid no longer than the account itself.
    const Bstrlib::BString &GetAccountName() const noexcept { return m_name; }
    // Not counted: always -1.
    std::int32_t GetUnreadMessages() const noexcept { return m_unread; }
    const Bstrlib::BString &GetTransportProvider() const noexcept { return m_provider; }

    static void *s_pvSwigType;

private:
    Bstrlib::BString m_name;
    std::int32_t m_unread = -1;
    Bstrlib::BString m_provider;
};

} // namespace Trelin::database
