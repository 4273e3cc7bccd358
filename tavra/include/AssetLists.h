#pragma once
// An asset's child lists by type name, in BString order, so "Behavior" comes
// before "Node" in every pass.
#include "foundation/BString.h"
#include "tavra/include/AssetList.h"

#include <map>
#include <memory>

namespace tavra {

class TAVRA_API AssetLists {
public:
    using Map = std::map<Bstrlib::BString, std::shared_ptr<AssetList>>;

    // The slot of the type name, inserted empty when missing.
    std::shared_ptr<AssetList> &GetList(const Bstrlib::BString &typeName) { return m_lists[typeName]; }

    Map::iterator begin() noexcept { return m_lists.begin(); }
    Map::iterator end() noexcept { return m_lists.end(); }
    Map::const_iterator begin() const noexcept { return m_lists.begin(); }
    Map::const_iterator end() const noexcept { return m_lists.end(); }
    bool empty() const noexcept { return m_lists.empty(); }
    size_t size() const noexcept { return m_lists.size(); }

private:
    Map m_lists;
};

} // namespace tavra
