#pragma once
// An asset's child lists by type name, in BString order, so "Behavior" comes
// before "Node" in every pass.
#include "foundation/BString.h"
#include "tavra/include/AssetList.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/TypeList.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace tavra {

class TAVRA_API AssetLists {
public:
    // Kept sorted by type name. An asset has one to three lists, registered by its
    // constructors: held in place, they cost no allocation of their own.
    using Entry = std::pair<Bstrlib::BString, std::shared_ptr<AssetList>>;
    using Map = boost::container::small_vector<Entry, 3>;

    // The slot of the type name, inserted empty when missing.
    std::shared_ptr<AssetList> &GetList(const Bstrlib::BString &typeName)
    {
        const auto at = std::lower_bound(m_lists.begin(), m_lists.end(), typeName,
                                         [](const Entry &entry, const Bstrlib::BString &name) { return entry.first < name; });
        if (at != m_lists.end() && !(typeName < at->first))
            return at->second;
        m_hashes.insert(m_hashes.begin() + (at - m_lists.begin()), NameHash(static_cast<const char16_t *>(typeName)));
        return m_lists.emplace(at, typeName, nullptr)->second;
    }

    // The first list, in name order, whose type name the types answer to (as
    // TypeOf with the name would), without hashing the names again.
    AssetList *Choose(const TypeList &types) const
    {
        for (size_t i = 0; i < m_lists.size(); ++i) {
            if (m_lists[i].second && types.TypeOf(m_hashes[i]))
                return m_lists[i].second.get();
        }
        return nullptr;
    }

    Map::iterator begin() noexcept { return m_lists.begin(); }
    Map::iterator end() noexcept { return m_lists.end(); }
    Map::const_iterator begin() const noexcept { return m_lists.begin(); }
    Map::const_iterator end() const noexcept { return m_lists.end(); }
    bool empty() const noexcept { return m_lists.empty(); }
    size_t size() const noexcept { return m_lists.size(); }

private:
    Map m_lists;
    // The NameHash of each list's type name, at the same index.
    boost::container::small_vector<uint32_t, 3> m_hashes;
};

} // namespace tavra
