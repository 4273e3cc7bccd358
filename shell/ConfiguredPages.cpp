/*
 * Builds the navigation tree from the configuration document and answers questions about its
 * pages. Load runs the loader with this object as the root: Accept visits the children, and
 * Register keeps the navigation among them. The queries then search that tree, and give false or
 * an empty text while there is none.
 */
#include "shell/ConfiguredPages.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/ConfigurationLoader.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"

#include <exception>
#include <vector>

namespace Trelin {

ConfiguredPages::ConfiguredPages() = default;
ConfiguredPages::~ConfiguredPages() = default;

bool ConfiguredPages::Load()
{
    ConfigurationLoader loader;
    const lodrin::URL configuration = lodrin::URL::MakeAbsolute(
        lodrin::URL::GetCurrentModuleUrl(), lodrin::URL(Bstrlib::BString(u"trelin.xml")));
    if (!loader.Load(configuration))
        return false;
    try {
        loader.Deserialize(*this);
    } catch (const std::exception &) {
        // The exception can come after the navigation was registered, so a partly applied document
        // is dropped whole.
        m_navigation.reset();
        return false;
    }
    return m_navigation != nullptr;
}

bool ConfiguredPages::Has(const lodrin::URL &url) const
{
    return m_navigation && CanShow(m_navigation->GetTopLevelPageGroup(), url);
}

bool ConfiguredPages::CanShow(PageGroup *root, const lodrin::URL &url)
{
    PageGroup *group = nullptr;
    Page *page = nullptr;
    return root && Navigation::FindPage(url, root, group, page) && page->GetVisibility() &&
           page->ComponentExists(Bstrlib::BString(u"page"));
}

std::u16string ConfiguredPages::GroupedAddress(const lodrin::URL &url) const
{
    return m_navigation ? GroupedAddress(m_navigation->GetTopLevelPageGroup(), url) : std::u16string();
}

std::u16string ConfiguredPages::GroupedAddress(PageGroup *root, const lodrin::URL &url)
{
    // An address that can be shown as it stands needs no substitute.
    if (!root || CanShow(root, url))
        return {};
    lodrin::URL name(url);
    // Strips the leading groups one by one until only the page's own name is left to compare.
    while (name.PopRootDirectory().length() > 0) {
    }
    if (name.GetType() == lodrin::URLType::Empty)
        return {};
    const Bstrlib::BString wanted = name.ToString(lodrin::URLParts::All);
    std::vector<const Page *> found;
    // The tree is the configuration's: a few levels and tens of pages.
    std::vector<const PageGroup *> groups{root};
    // Two matches already make the name ambiguous, so the search stops early; the order in which
    // groups are taken does not affect the result.
    while (!groups.empty() && found.size() < 2) {
        const PageGroup *group = groups.back();
        groups.pop_back();
        for (const auto &[key, page] : group->GetPagesByName())
            if (key.caselessEqual(wanted) && page->GetVisibility() && page->ComponentExists(Bstrlib::BString(u"page")))
                found.push_back(page.get());
        for (const auto &[key, child] : group->GetGroupsByName())
            groups.push_back(child.get());
    }
    if (found.size() != 1)
        return {};
    return std::u16string(static_cast<const char16_t *>(found.front()->GetPath().ToString()));
}

void ConfiguredPages::Register(ConfigurationType type, const Bstrlib::BString &, IConfigurable *child)
{
    // The child is owned from here on: a later navigation replaces an earlier one, and other kinds
    // are deleted.
    if (type == ConfigurationType::Navigation)
        m_navigation.reset(static_cast<Navigation *>(child));
    else
        delete child;
}

void ConfiguredPages::Accept(ConfigurationDeserializer &deserializer)
{
    lodrin::URL startMovie;
    deserializer.ReadApplication(startMovie);
    deserializer.VisitChildren(*this);
}

} // namespace Trelin
