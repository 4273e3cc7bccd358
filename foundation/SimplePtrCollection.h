#pragma once
// A reference-counted collection over a vector of item pointers, so that such a
// vector can be handed to scripts and list generators. The items are not owned:
// they belong to their creators and must outlive the collection. Appending fires
// no collection event.
#include <vector>

#include "foundation/ICollection.h"

namespace Trelin {

template <class T>
class SimplePtrCollection : public ICollection<T> {
public:
    SimplePtrCollection() = default;

    int GetCount() override { return static_cast<int>(m_items.size()); }
    // Null outside 0 .. count - 1.
    const T *GetItem(int index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= m_items.size())
            return nullptr;
        return m_items[static_cast<size_t>(index)];
    }

    void Append(T *item) { m_items.push_back(item); }

private:
    std::vector<T *> m_items;
};

} // namespace Trelin
