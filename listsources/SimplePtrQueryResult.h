#pragma once
// A query result over a list of record pointers. The result owns every record
// in it: the ones its store adds and copies of the ones scripts add, so the
// list only ever points at records that live as long as the result and no
// record is freed twice. The list itself may be edited (entries removed or
// replaced); records taken out of it stay alive until the result goes.
// Adding raises no collection event.
#include <deque>
#include <memory>
#include <vector>

#include "services/database/IQueryResult.h"

namespace Trelin {

template <class T>
class SimplePtrQueryResult : public database::IQueryResult<T>, public std::vector<T *> {
public:
    using List = std::vector<T *>;

    int GetCount() override { return static_cast<int>(List::size()); }
    // Null outside the list.
    const T *GetItem(int index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= List::size())
            return nullptr;
        return (*this)[static_cast<size_t>(index)];
    }

    // Takes the record over.
    T *Adopt(std::unique_ptr<T> record)
    {
        T *p = record.get();
        m_records.push_back(std::move(record));
        return p;
    }
    void Append(std::unique_ptr<T> record) { List::push_back(Adopt(std::move(record))); }
    // A copy of a record whose owner is elsewhere (a script), so the result never
    // points at a record that may go before it does.
    void AddItem(const T &record) { Append(std::make_unique<T>(record)); }

    static void *s_pvSwigType;

private:
    std::deque<std::unique_ptr<T>> m_records;
};

template <class T>
void *SimplePtrQueryResult<T>::s_pvSwigType = nullptr;

} // namespace Trelin
