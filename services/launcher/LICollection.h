#pragma once
// The collection a launch manager hands out: a view of the manager's list as it is
// now, so a collection taken earlier shows the result of a later read. It owns no
// items and raises no collection events.
#include "foundation/ICollection.h"

#include <memory>
#include <vector>

namespace Qxv::Services::Launcher {

template <class Item>
class LICollection : public ICollection<Item> {
public:
    using List = std::shared_ptr<std::vector<Item>>;

    // Refers to the manager's list holder, which must outlive the collection.
    explicit LICollection(const List &items) : m_items(items) {}

    int GetCount() override { return m_items ? int(m_items->size()) : 0; }
    // Past the end, an empty item of the kind.
    const Item *GetItem(int index) override
    {
        if (!m_items || index < 0 || index >= int(m_items->size())) {
            m_empty = Item();
            return &m_empty;
        }
        return &(*m_items)[std::size_t(index)];
    }
    Item *GetMutableItem(int index) { return const_cast<Item *>(GetItem(index)); }

private:
    const List &m_items;
    Item m_empty;
};

} // namespace Qxv::Services::Launcher
