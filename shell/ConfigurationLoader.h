#pragma once
// Loads the configuration document and applies it to the root object.
#include "foundation/XmlNode.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

namespace Trelin {

class ConfigurationLoader {
public:
    // A real configuration is a few kilobytes; anything beyond this is not one,
    // and is refused before it is read.
    static constexpr int kMaxBytes = 4 << 20;

    // False for a missing file, one larger than kMaxBytes, one without a byte-order
    // mark, one that does not parse, or one without a root element.
    bool Load(const lodrin::URL &location);
    // Binds a deserializer to the root element and lets root accept it; throws
    // "deserialization error" (std::runtime_error) for a missing required attribute.
    void Deserialize(IConfigurable &root);

    const lodrin::XmlNode &GetRoot() const noexcept { return m_root; }

private:
    lodrin::XmlNode m_root;
};

} // namespace Trelin
