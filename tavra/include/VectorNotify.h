#pragma once
// The engine's own observable vector: scripts fill one to feed a list view.
// Each change fires its notification after it is made. Indexes are not checked:
// callers keep them inside the vector.
#include "foundation/ICollection.h"
#include "tavra/include/TavraExport.h"

#include <utility>
#include <vector>

template <class T>
class VectorNotify : public ICollection<T> {
public:
    VectorNotify() = default;

    int GetCount() override { return static_cast<int>(m_items.size()); }
    const T *GetItem(int index) override { return &m_items[static_cast<size_t>(index)]; }

    void push_back(const T &value)
    {
        m_items.push_back(value);
        this->ItemsAdded.invoke(GetCount() - 1, 1);
    }
    void pop_back()
    {
        m_items.pop_back();
        this->ItemsRemoved.invoke(GetCount(), 1);
    }
    // Before the element at the index; at the end when the index is the count.
    void insert(int index, const T &value)
    {
        m_items.insert(m_items.begin() + index, value);
        this->ItemsAdded.invoke(index, 1);
    }
    void remove(int index)
    {
        m_items.erase(m_items.begin() + index);
        this->ItemsRemoved.invoke(index, 1);
    }

private:
    std::vector<T> m_items;
};
