#pragma once
// The collection a launch manager hands out: a view of the manager's list as it is
// now, so a collection taken earlier shows the result of a later read. It owns no
// items; every read of the manager fires CollectionReset on each of its views, so a
// generator following one rebuilds its items from the new list.
#include "foundation/ICollection.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Qxv::Services::Launcher {

template <class Item>
class LICollection;

// What a manager shares with its collections: its current list and the views of it.
// Shared, so a collection that outlives its manager still reads a valid (last) list.
template <class Item>
struct LaunchList {
    std::shared_ptr<std::vector<Item>> items = std::make_shared<std::vector<Item>>();
    std::vector<LICollection<Item> *> views;
};

template <class Item>
class LICollection : public ICollection<Item> {
public:
    using List = std::shared_ptr<std::vector<Item>>;

    explicit LICollection(std::shared_ptr<LaunchList<Item>> source) : m_source(std::move(source))
    {
        m_source->views.push_back(this);
    }
    ~LICollection() override
    {
        auto &views = m_source->views;
        views.erase(std::remove(views.begin(), views.end(), this), views.end());
    }

    int GetCount() override { return int(m_source->items->size()); }
    // Past the end, an empty item of the kind.
    const Item *GetItem(int index) override
    {
        const auto &items = *m_source->items;
        if (index < 0 || index >= int(items.size())) {
            m_empty = Item();
            return &m_empty;
        }
        return &items[std::size_t(index)];
    }
    Item *GetMutableItem(int index) { return const_cast<Item *>(GetItem(index)); }

    // The list the collection shows now; whoever keeps it keeps its items valid.
    const List &GetList() const noexcept { return m_source->items; }

private:
    std::shared_ptr<LaunchList<Item>> m_source;
    Item m_empty;
};

} // namespace Qxv::Services::Launcher
