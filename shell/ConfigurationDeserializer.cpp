/*
 * Builds configuration objects from XML elements. VisitChildren creates an object for the child
 * elements it knows by name, lets it read its own attributes through a new reader for that child,
 * then hands it to the parent, which becomes responsible for it. The Read methods give an object's
 * Accept its attributes in typed form. A required attribute that is missing throws, while an
 * optional one leaves a default or the caller's value.
 */
#include "shell/ConfigurationDeserializer.h"

#include "shell/ComponentReference.h"
#include "shell/Dialog.h"
#include "shell/DialogGroup.h"
#include "shell/DialogItem.h"
#include "shell/DialogManager.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/PreloadImage.h"
#include "shell/SimpleDialog.h"

#include <memory>
#include <stdexcept>

namespace Trelin {

namespace {

// VisitChildren and ConfigurationElementName use the enum's number as the index here, so the names
// must stand in the enum's order. A name out of place would make Create build the wrong class for
// an element.
constexpr const char16_t *kElementNames[kConfigurationTypeCount] = {
    u"ComponentReference", u"Page",   u"PageGroup",  u"Navigation", u"Application",  u"DialogManager",
    u"Dialog",             u"DialogGroup", u"DialogItem", u"SimpleDialog", u"PreloadImage",
};

[[noreturn]] void Fail() { throw std::runtime_error("deserialization error"); }

// A new object of the type's class with its defaults; null for the application,
// which only the root element stands for.
std::unique_ptr<IConfigurable> Create(ConfigurationType type)
{
    switch (type) {
    case ConfigurationType::ComponentReference:
        return std::make_unique<ComponentReference>();
    case ConfigurationType::Page:
        return std::make_unique<Page>();
    case ConfigurationType::PageGroup:
        return std::make_unique<PageGroup>();
    case ConfigurationType::Navigation:
        return std::make_unique<Navigation>();
    case ConfigurationType::Application:
        return nullptr;
    case ConfigurationType::DialogManager:
        return std::make_unique<DialogManager>();
    case ConfigurationType::Dialog:
        return std::make_unique<Dialog>();
    case ConfigurationType::DialogGroup:
        return std::make_unique<DialogGroup>();
    case ConfigurationType::DialogItem:
        return std::make_unique<DialogItem>();
    case ConfigurationType::SimpleDialog:
        return std::make_unique<SimpleDialog>();
    case ConfigurationType::PreloadImage:
        return std::make_unique<PreloadImage>();
    }
    return nullptr;
}

// Only "true", in any letter case, counts; "1" and "yes" read as false.
bool IsTrue(const Bstrlib::BString &text) { return text.caselessEqual(Bstrlib::BString(u"true")); }

} // namespace

const char16_t *ConfigurationElementName(ConfigurationType type) noexcept
{
    const int index = static_cast<int>(type);
    return index >= 0 && index < kConfigurationTypeCount ? kElementNames[index] : u"";
}

ConfigurationDeserializer::ConfigurationDeserializer(lodrin::XmlNode element) : m_element(std::move(element)) {}

lodrin::optional<Bstrlib::BString> ConfigurationDeserializer::GetAttributeAsString(const char16_t *name) const
{
    if (!m_element.HasAttribute(name))
        return {};
    return m_element.GetAttribute(name);
}

// Leaves value alone when the attribute is absent, so callers set their default first and may
// ignore the result.
bool ConfigurationDeserializer::GetAttributeAsBool(const char16_t *name, bool &value) const
{
    if (!m_element.HasAttribute(name))
        return false;
    value = IsTrue(m_element.GetAttribute(name));
    return true;
}

Bstrlib::BString ConfigurationDeserializer::RequireString(const char16_t *name) const
{
    auto text = GetAttributeAsString(name);
    if (!text)
        Fail();
    return *text;
}

lodrin::optional<lodrin::URL> ConfigurationDeserializer::GetAttributeAsURL(const char16_t *name) const
{
    auto text = GetAttributeAsString(name);
    if (!text)
        return {};
    lodrin::URL url(*text);
    // The type is asked for after parsing, and a URL of type Empty counts as absent. RequireURL
    // therefore refuses it, while RequireString accepts an attribute that is present without text.
    url.EnsureParsed();
    if (url.GetType() == lodrin::URLType::Empty)
        return {};
    return url;
}

lodrin::URL ConfigurationDeserializer::RequireURL(const char16_t *name) const
{
    auto url = GetAttributeAsURL(name);
    if (!url)
        Fail();
    return *url;
}

void ConfigurationDeserializer::VisitChildren(IConfigurable &parent)
{
    // Children are handled by type number, not in document order: with the names above, a
    // DialogManager (5) written before a Navigation (3) is still registered after it.
    for (int t = 0; t < kConfigurationTypeCount; ++t) {
        const auto type = static_cast<ConfigurationType>(t);
        const char16_t *elementName = kElementNames[t];
        for (lodrin::XmlNode child = m_element.GetChild(elementName); child; child = child.GetNextSibling(elementName)) {
            std::unique_ptr<IConfigurable> object = Create(type);
            if (!object)
                continue;
            ConfigurationDeserializer childReader(child);
            Bstrlib::BString name;
            if (auto text = childReader.GetAttributeAsString(u"Name"))
                name = *text;
            // Accept runs before Register, so the parent receives an object that has already read
            // its attributes. If Accept throws, the unique_ptr frees this object, while siblings
            // registered earlier stay with the parent.
            object->Accept(childReader);
            // The release passes ownership on: a Register that does not keep the child has to
            // delete it, as ComponentReference does.
            parent.Register(type, name, object.release());
        }
    }
}

void ConfigurationDeserializer::ReadApplication(lodrin::URL &startMovie) { startMovie = RequireURL(u"TavraPath"); }

void ConfigurationDeserializer::ReadComponentReference(lodrin::URL &path, Bstrlib::BString &component,
                                                       bool &smartComponent)
{
    path = RequireURL(u"TavraPath");
    component = RequireString(u"Component");
    smartComponent = false;
    GetAttributeAsBool(u"SmartComponent", smartComponent);
}

void ConfigurationDeserializer::ReadPage(unsigned int &order, bool &isDefault, Bstrlib::BString &packageName,
                                         Bstrlib::BString &title, lodrin::URL &externalScriptPath, bool &visibility)
{
    auto orderText = GetAttributeAsString(u"Order");
    if (!orderText)
        Fail();
    // Text that is no number is refused like a missing Order, before any output is written. A
    // missing PackageName throws later, when order and isDefault have already been set.
    auto parsed = orderText->toInt();
    if (!parsed)
        Fail();
    order = static_cast<unsigned int>(*parsed);
    isDefault = false;
    GetAttributeAsBool(u"Default", isDefault);
    packageName = RequireString(u"PackageName");
    // A missing title leaves the caller's text as it was, and the same holds for the script path
    // below.
    if (auto text = GetAttributeAsString(u"Title"))
        title = *text;
    if (auto url = GetAttributeAsURL(u"ExternalScriptPath"))
        externalScriptPath = *url;
    // Unlike Default, which starts as false, a page is visible unless the attribute is present and
    // says something other than true.
    visibility = true;
    GetAttributeAsBool(u"Visibility", visibility);
}

void ConfigurationDeserializer::ReadPackageName(Bstrlib::BString &packageName)
{
    packageName = RequireString(u"PackageName");
}

void ConfigurationDeserializer::ReadTitle(Bstrlib::BString &title)
{
    if (auto text = GetAttributeAsString(u"Title"))
        title = *text;
}

void ConfigurationDeserializer::ReadPath(lodrin::URL &path) { path = RequireURL(u"Path"); }

} // namespace Trelin
