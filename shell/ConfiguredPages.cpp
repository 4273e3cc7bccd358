#include "shell/ConfiguredPages.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/ConfigurationLoader.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"

#include <exception>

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

void ConfiguredPages::Register(ConfigurationType type, const Bstrlib::BString &, IConfigurable *child)
{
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
