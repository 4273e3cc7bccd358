#include "shell/ConfigurationLoader.h"

#include "foundation/XmlDocument.h"
#include "shell/ConfigurationDeserializer.h"

namespace Trelin {

bool ConfigurationLoader::Load(const lodrin::URL &location)
{
    m_root = lodrin::XmlDocument::Load(location);
    return m_root.IsValid() && m_root.IsElement();
}

void ConfigurationLoader::Deserialize(IConfigurable &root)
{
    ConfigurationDeserializer deserializer(m_root);
    root.Accept(deserializer);
}

} // namespace Trelin
