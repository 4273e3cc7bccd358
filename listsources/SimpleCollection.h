#pragma once
// A collection that a script or a service fills record by record and hands to
// a list generator. Records are held by value, each at a fixed place for the
// collection's life (a deque never moves what it holds when it grows), so a
// record a script holds stays valid while records are added. Adding fires no
// change event: a generator that already observes the collection learns of
// the new records when its collection is set again.
#include <deque>

#include "foundation/ICollection.h"

namespace Trelin {

template <class T>
class SimpleCollection : public ICollection<T> {
public:
    SimpleCollection() = default;

    int GetCount() override { return static_cast<int>(m_records.size()); }
    // Null outside 0 .. count - 1.
    const T *GetItem(int index) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_records.size())
            return nullptr;
        return &m_records[static_cast<std::size_t>(index)];
    }
    // Appends a copy; std::bad_alloc leaves the records as they were.
    void AddItem(const T &record) { m_records.push_back(record); }

private:
    std::deque<T> m_records;
};

} // namespace Trelin
