/*
 * Creates property collections and removes the properties without a value from them.
 */
#include "services/contacts/ContactPropertyCollection.h"

#include <algorithm>

namespace Trelin {

void *SimplePtrCollection<services::contacts::ContactProperty>::s_pvSwigType = nullptr;

namespace services::contacts {

void *ContactPropertyCollection::s_pvSwigType = nullptr;

boost::intrusive_ptr<ContactPropertyCollection> ContactPropertyCollection::CreateInstance()
{
    return boost::intrusive_ptr<ContactPropertyCollection>(new ContactPropertyCollection);
}

void ContactPropertyCollection::ClearEmptyProperties()
{
    // Null entries stay in the list, as the first test passes over them. Erasing an entry releases
    // the collection's reference to that property.
    std::erase_if(m_items, [](const boost::intrusive_ptr<ContactProperty> &p) { return p && !p->HasValue(); });
}

} // namespace services::contacts

} // namespace Trelin
