/*
 * Builds a tree of page groups and answers lookups in it. Register takes ownership of every child
 * it is given: the name maps own the pages and groups, while the order map only points at pages
 * that the name map owns. A child gets its path from here only when AssignPaths walks down from
 * above it, so children registered after a walk need another one.
 */
#include "shell/PageGroup.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/Page.h"

namespace Trelin {

void *PageGroup::s_pvSwigType = nullptr;

PageGroup::PageGroup() = default;

PageGroup::~PageGroup()
{
    // The order map holds bare pointers into m_pagesByName, so it is emptied before the pages are
    // deleted.
    m_pagesByOrder.clear();
    m_pagesByName.clear();
    m_groupsByName.clear();
}

void PageGroup::Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child)
{
    // Owned from the start, so that a duplicate name or a type other than the two below deletes
    // the child on return; the first child of a name stays.
    std::unique_ptr<IConfigurable> owned(child);
    if (type == ConfigurationType::Page) {
        if (m_pagesByName.count(name))
            return;
        auto *page = static_cast<Page *>(owned.release());
        m_pagesByName.emplace(name, std::unique_ptr<Page>(page));
        // A later page of the same order takes the place in the order index.
        m_pagesByOrder[static_cast<int>(page->GetOrder())] = page;
    } else if (type == ConfigurationType::PageGroup) {
        if (m_groupsByName.count(name))
            return;
        m_groupsByName.emplace(name, std::unique_ptr<PageGroup>(static_cast<PageGroup *>(owned.release())));
    }
}

void PageGroup::Accept(ConfigurationDeserializer &deserializer) { deserializer.VisitChildren(*this); }

boost::intrusive_ptr<lodrin::ILUAMapIterator<int, Page>> PageGroup::GetOrderedPages()
{
    return lodrin::MakeMapIterator(m_pagesByOrder);
}

void PageGroup::AssignPaths(const lodrin::URL &path, int level)
{
    m_path = path;
    m_level = level;
    for (auto &[name, group] : m_groupsByName) {
        // AppendToPath changes the URL in place, so each child starts from a new copy; a shared
        // one would pile up the names of siblings.
        lodrin::URL childPath(path);
        childPath.AppendToPath(name);
        group->AssignPaths(childPath, level + 1);
    }
    for (auto &[name, page] : m_pagesByName) {
        lodrin::URL pagePath(path);
        pagePath.AppendToPath(name);
        page->SetPath(pagePath);
        page->UpdateVisibility();
    }
}

Page *PageGroup::FindPage(const Bstrlib::BString &name) const
{
    auto found = m_pagesByName.find(name);
    return found == m_pagesByName.end() ? nullptr : found->second.get();
}

PageGroup *PageGroup::FindGroup(const Bstrlib::BString &name) const
{
    auto found = m_groupsByName.find(name);
    return found == m_groupsByName.end() ? nullptr : found->second.get();
}

Page *PageGroup::GetDefaultPage() const
{
    for (const auto &[order, page] : m_pagesByOrder) {
        if (page->IsDefault())
            return page;
    }
    return nullptr;
}

Page *PageGroup::GetFirstVisiblePage() const
{
    for (const auto &[order, page] : m_pagesByOrder) {
        if (page->GetVisibility())
            return page;
    }
    return nullptr;
}

} // namespace Trelin
