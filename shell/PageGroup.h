#pragma once
// A node of the page tree: keeps its pages by name and by order and its child
// groups by name, and gives each its path below "Trelin://".
#include "foundation/BString.h"
#include "foundation/LUAMapIterator.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>

namespace Trelin {

class Page;

class PageGroup : public IConfigurable {
public:
    using PagesByOrder = std::map<int, Page *>;
    using PagesByName = std::map<Bstrlib::BString, std::unique_ptr<Page>>;
    using GroupsByName = std::map<Bstrlib::BString, std::unique_ptr<PageGroup>>;

    PageGroup();
    ~PageGroup() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    // A new iterator over the pages in ascending order (the caller holds one reference).
    boost::intrusive_ptr<lodrin::ILUAMapIterator<int, Page>> GetOrderedPages();
    int GetLevel() const noexcept { return m_level; }
    lodrin::URL GetPath() const { return m_path; }

    // Sets this group's path and level, then (in name order) its child groups' and
    // its pages', updating each page's visibility.
    void AssignPaths(const lodrin::URL &path, int level);

    // Null when absent.
    Page *FindPage(const Bstrlib::BString &name) const;
    PageGroup *FindGroup(const Bstrlib::BString &name) const;
    // The first page in ascending order whose default flag is set; null when none.
    Page *GetDefaultPage() const;
    // The first visible page in ascending order; null when none.
    Page *GetFirstVisiblePage() const;

    const PagesByOrder &GetPagesByOrder() const noexcept { return m_pagesByOrder; }
    const PagesByName &GetPagesByName() const noexcept { return m_pagesByName; }
    const GroupsByName &GetGroupsByName() const noexcept { return m_groupsByName; }

    static void *s_pvSwigType;

private:
    PagesByOrder m_pagesByOrder;
    lodrin::URL m_path;
    PagesByName m_pagesByName;
    GroupsByName m_groupsByName;
    int m_level = 0;
};

} // namespace Trelin
