#pragma once
// Reads the typed attributes of one configuration element and builds the objects
// of its known children. A required attribute that is missing (or does not parse)
// throws std::runtime_error "deserialization error".
#include "foundation/BString.h"
#include "foundation/Optional.h"
#include "foundation/XmlNode.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

namespace Trelin {

class ConfigurationDeserializer {
public:
    explicit ConfigurationDeserializer(lodrin::XmlNode element);
    virtual ~ConfigurationDeserializer() = default;

    // Every child of a known type, type by type (0 to 10), each in document order:
    // created, read (recursively) and then registered with parent.
    virtual void VisitChildren(IConfigurable &parent);
    virtual void ReadApplication(lodrin::URL &startMovie);
    virtual void ReadComponentReference(lodrin::URL &path, Bstrlib::BString &component, bool &smartComponent);
    virtual void ReadPage(unsigned int &order, bool &isDefault, Bstrlib::BString &packageName, Bstrlib::BString &title,
                          lodrin::URL &externalScriptPath, bool &visibility);
    virtual void ReadPackageName(Bstrlib::BString &packageName);
    virtual void ReadTitle(Bstrlib::BString &title);
    virtual void ReadPath(lodrin::URL &path);

    const lodrin::XmlNode &GetElement() const noexcept { return m_element; }

    // Attribute reading, names compared exactly, the first match winning.
    lodrin::optional<Bstrlib::BString> GetAttributeAsString(const char16_t *name) const;
    // False when absent; else value = the text equals "true" without regard to case.
    bool GetAttributeAsBool(const char16_t *name, bool &value) const;

private:
    Bstrlib::BString RequireString(const char16_t *name) const;
    // Unset when absent or when its kind is Empty.
    lodrin::optional<lodrin::URL> GetAttributeAsURL(const char16_t *name) const;
    lodrin::URL RequireURL(const char16_t *name) const;

    lodrin::XmlNode m_element;
};

} // namespace Trelin
