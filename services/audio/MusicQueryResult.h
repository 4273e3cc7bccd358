#pragma once
// A snapshot of music records for scripts and list views: it shares the records
// and never changes after it is built.
#include <memory>
#include <vector>

#include "services/database/IQueryResult.h"

namespace Trelin::database {

template <class T>
class MusicQueryResult : public IQueryResult<T> {
public:
    MusicQueryResult() = default;
    explicit MusicQueryResult(std::vector<std::shared_ptr<T>> items) : m_items(std::move(items)) {}

    int GetCount() override { return static_cast<int>(m_items.size()); }
    const T *GetItem(int index) override
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }
    void Append(std::shared_ptr<T> item) { m_items.push_back(std::move(item)); }
    const std::vector<std::shared_ptr<T>> &Items() const { return m_items; }

private:
    std::vector<std::shared_ptr<T>> m_items;
};

} // namespace Trelin::database
