#pragma once
// Sits between an item generator and its collection: holds the collection by a
// counted reference, follows its five events and raises its own towards the
// generator. With an order or group function it keeps the elements in that order
// and reports changes in its own positions, one element at a time.
#include "foundation/ICollection.h"
#include "tavra/include/Debug.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tavra {

template <class T>
class CollectionView : public ICollectionNotify {
public:
    // A strict weak order of two elements (true: the first goes before the second).
    using OrderFunction = std::function<bool(const T &, const T &)>;
    // The group of an element; groups follow each other in ascending order.
    using GroupFunction = std::function<int(const T &)>;

    CollectionView() = default;
    ~CollectionView() override
    {
        Disconnect();
        m_order.clear();
        m_orderFunction = nullptr;
        m_groupFunction = nullptr;
    }

    int GetCount() override { return m_collection ? m_collection->GetCount() : 0; }

    // Nothing for the collection already held; else follows the new one and rebuilds.
    void SetCollection(ICollection<T> *collection)
    {
        if (collection == m_collection.get())
            return;
        Disconnect();
        m_collection.reset(collection);
        if (m_collection) {
            m_collection->ItemsAdded.Connect(this, &CollectionView::OnAdded);
            m_collection->ItemsRemoved.Connect(this, &CollectionView::OnRemoved);
            m_collection->ItemsReplaced.Connect(this, &CollectionView::OnReplaced);
            m_collection->ItemsMoved.Connect(this, &CollectionView::OnMoved);
            m_collection->CollectionReset.Connect(this, &CollectionView::OnReset);
        }
        Rebuild();
    }
    ICollection<T> *GetCollection() const noexcept { return m_collection.get(); }

    // The element at a view position; null outside the view.
    const T *GetData(int position)
    {
        if (!m_collection || position < 0)
            return nullptr;
        if (!HasFunction()) {
            if (position >= m_collection->GetCount())
                return nullptr;
            return m_collection->GetItem(position);
        }
        if (static_cast<size_t>(position) >= m_order.size())
            return nullptr;
        return m_collection->GetItem(m_order[static_cast<size_t>(position)]);
    }

    void SetOrderFunction(OrderFunction function)
    {
        m_orderFunction = std::move(function);
        Rebuild();
    }
    void SetGroupFunction(GroupFunction function)
    {
        m_groupFunction = std::move(function);
        Rebuild();
    }

private:
    bool HasFunction() const { return static_cast<bool>(m_orderFunction) || static_cast<bool>(m_groupFunction); }

    void Disconnect()
    {
        if (!m_collection)
            return;
        m_collection->ItemsAdded.Disconnect(this, &CollectionView::OnAdded);
        m_collection->ItemsRemoved.Disconnect(this, &CollectionView::OnRemoved);
        m_collection->ItemsReplaced.Disconnect(this, &CollectionView::OnReplaced);
        m_collection->ItemsMoved.Disconnect(this, &CollectionView::OnMoved);
        m_collection->CollectionReset.Disconnect(this, &CollectionView::OnReset);
        m_collection.reset();
    }

    // Group first, then the order function, then the collection's own order.
    bool Before(int a, int b)
    {
        const T *da = m_collection->GetItem(a);
        const T *db = m_collection->GetItem(b);
        if (da && db) {
            if (m_groupFunction) {
                const int ga = m_groupFunction(*da), gb = m_groupFunction(*db);
                if (ga != gb)
                    return ga < gb;
            }
            if (m_orderFunction) {
                if (m_orderFunction(*da, *db))
                    return true;
                if (m_orderFunction(*db, *da))
                    return false;
            }
        }
        return a < b;
    }

    int InsertSorted(int element)
    {
        auto at = std::upper_bound(m_order.begin(), m_order.end(), element,
                                   [this](int a, int b) { return Before(a, b); });
        const int position = static_cast<int>(at - m_order.begin());
        m_order.insert(at, element);
        return position;
    }

    void Rebuild()
    {
        m_order.clear();
        const int count = GetCount();
        if (HasFunction()) {
            m_order.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                m_order.push_back(i);
            std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return Before(a, b); });
        }
        CollectionReset.invoke();
        if (count > 0)
            ItemsAdded.invoke(0, count);
    }

    void Require() const
    {
        if (!m_collection)
            throw std::logic_error("CollectionView: a collection event came without a collection");
    }

    void OnAdded(int start, int count)
    {
        Require();
        if (!HasFunction()) {
            ItemsAdded.invoke(start, count);
            return;
        }
        for (int &element : m_order)
            if (element >= start)
                element += count;
        for (int i = start; i < start + count; ++i)
            ItemsAdded.invoke(InsertSorted(i), 1);
    }

    void OnRemoved(int start, int count)
    {
        Require();
        if (!HasFunction()) {
            ItemsRemoved.invoke(start, count);
            return;
        }
        for (int i = start; i < start + count; ++i) {
            auto at = std::find(m_order.begin(), m_order.end(), i);
            if (at == m_order.end())
                continue;
            const int position = static_cast<int>(at - m_order.begin());
            m_order.erase(at);
            ItemsRemoved.invoke(position, 1);
        }
        for (int &element : m_order)
            if (element >= start + count)
                element -= count;
    }

    void OnReplaced(int start, int count)
    {
        Require();
        if (HasFunction()) {
            TAVRA_ASSERT(false);
            return;
        }
        ItemsReplaced.invoke(start, count);
    }

    void OnMoved(int from, int to, int count)
    {
        Require();
        if (HasFunction()) {
            TAVRA_ASSERT(false);
            return;
        }
        ItemsMoved.invoke(from, to, count);
    }

    void OnReset()
    {
        Require();
        Rebuild();
    }

    boost::intrusive_ptr<ICollection<T>> m_collection;
    OrderFunction m_orderFunction;
    GroupFunction m_groupFunction;
    // View position -> element index, while a function is set.
    std::vector<int> m_order;
};

} // namespace tavra
