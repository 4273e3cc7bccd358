#pragma once
// The configuration document's object model: each class reads its own element's
// attributes through a deserializer bound to that element and keeps the children
// it is handed. The type numbers are also the order in which children are read.
#include "foundation/BString.h"

namespace Trelin {

class ConfigurationDeserializer;

enum class ConfigurationType : int {
    ComponentReference = 0,
    Page = 1,
    PageGroup = 2,
    Navigation = 3,
    Application = 4,
    DialogManager = 5,
    Dialog = 6,
    DialogGroup = 7,
    DialogItem = 8,
    SimpleDialog = 9,
    PreloadImage = 10,
};

constexpr int kConfigurationTypeCount = 11;

// The element name of a type ("Page" for Page).
const char16_t *ConfigurationElementName(ConfigurationType type) noexcept;

class IConfigurable {
public:
    virtual ~IConfigurable() = default;
    // Takes ownership of child, whatever it keeps: a child it has no place for is deleted.
    virtual void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) = 0;
    // Reads the bound element's attributes, then (classes with children) visits them.
    virtual void Accept(ConfigurationDeserializer &deserializer) = 0;

protected:
    IConfigurable() = default;
    IConfigurable(const IConfigurable &) = default;
    IConfigurable &operator=(const IConfigurable &) = default;
};

} // namespace Trelin
