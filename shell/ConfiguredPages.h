#pragma once
// The pages of the configuration document, read without starting the shell: a
// later start checks the page its command line names before handing the line to
// the running shell, which could only log that the page is not there.
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

#include <memory>
#include <string>

namespace Trelin {

class Navigation;
class PageGroup;

class ConfiguredPages : public IConfigurable {
public:
    ConfiguredPages();
    ~ConfiguredPages() override;

    // Reads "trelin.xml" beside the program, as the shell does; false when it
    // cannot be read or applied.
    bool Load();
    // Whether the document has the page and the page has its visual.
    bool Has(const lodrin::URL &url) const;

    // Whether the navigation under that root group would show the page: it is
    // there, not hidden, and has its component reference "page".
    static bool CanShow(PageGroup *root, const lodrin::URL &url);
    // For an address the tree does not have, the address of the one page that the
    // navigation would show under the same name in some group
    // ("Trelin://display.page": "Trelin://settings\display.page"); empty when no
    // page, or more than one, has that name.
    std::u16string GroupedAddress(const lodrin::URL &url) const;
    static std::u16string GroupedAddress(PageGroup *root, const lodrin::URL &url);

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

private:
    std::unique_ptr<Navigation> m_navigation;
};

} // namespace Trelin
