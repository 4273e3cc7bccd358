#pragma once
// The order of a mail query: the field the store sorts by, and the comparison
// that places a message arriving later. A "Subject" order compares body texts;
// within one placement pass each body is decoded once.
#include <memory>
#include <unordered_map>

#include "services/database/ISortBy.h"

namespace Trelin::database {

class MailMessage;

class MailSortBy : public ISortBy {
public:
    // True when the new message belongs before the listed one.
    bool Compare(MailMessage &newMessage, MailMessage &listed) const;
    std::shared_ptr<MailSortBy> Clone() const;
    // Whether the store sorts a folder exactly as Compare orders it (delivery
    // time, size), so that a listed result is in Compare's order.
    bool IsOrderedByStore() const;

    // While one lives, body texts read for comparisons are kept, and so is the
    // field the order names (a placement compares many times).
    class Pass {
    public:
        explicit Pass(const MailSortBy &sort) : m_sort(sort)
        {
            m_sort.m_caching = true;
            m_sort.m_field = FieldOf(m_sort.GetSortText());
        }
        ~Pass()
        {
            m_sort.m_caching = false;
            m_sort.m_bodies.clear();
        }
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

    private:
        const MailSortBy &m_sort;
    };

    static void *s_pvSwigType;

private:
    enum class Field { Sender, Receiver, Subject, DeliveryTime, Size, Other };
    static Field FieldOf(const Bstrlib::BString &text);
    const Bstrlib::BString &CachedBody(MailMessage &message) const;

    mutable bool m_caching = false;
    mutable Field m_field = Field::Other;
    mutable std::unordered_map<const MailMessage *, Bstrlib::BString> m_bodies;
};

} // namespace Trelin::database
