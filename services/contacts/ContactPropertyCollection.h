#pragma once
// The list in which scripts hand several properties to a contact at once. It
// holds a reference to each property, so a property stays alive while it is
// listed, whoever else lets go of it.
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/SimplePtrCollection.h"
#include "services/contacts/ContactProperty.h"

namespace Trelin {

template <>
class SimplePtrCollection<services::contacts::ContactProperty>
    : public ICollection<services::contacts::ContactProperty> {
public:
    using Property = services::contacts::ContactProperty;

    int GetCount() override { return static_cast<int>(m_items.size()); }
    // Null outside 0 .. count - 1.
    const Property *GetItem(int index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= m_items.size())
            return nullptr;
        return m_items[static_cast<size_t>(index)].get();
    }
    Property *GetMutableItem(int index) { return const_cast<Property *>(GetItem(index)); }
    // A null property is listed as null; fires no event.
    void AddItem(Property *item) { m_items.emplace_back(item); }

    static void *s_pvSwigType;

protected:
    std::vector<boost::intrusive_ptr<Property>> m_items;
};

namespace services::contacts {

class ContactPropertyCollection : public SimplePtrCollection<ContactProperty> {
public:
    // A new empty collection with one reference for the caller.
    static boost::intrusive_ptr<ContactPropertyCollection> CreateInstance();
    void AddProperty(ContactProperty *property) { AddItem(property); }
    // Drops the properties without a value, keeping the order of the rest.
    void ClearEmptyProperties();

    static void *s_pvSwigType;
};

} // namespace services::contacts

} // namespace Trelin
