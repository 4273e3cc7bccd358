/*
 * Checks the document's size before parsing it, then starts the walk in which the root object
 * pulls its attributes and children from a deserializer.
 */
#include "shell/ConfigurationLoader.h"

#include "foundation/XmlDocument.h"
#include "platform/fs/File.h"
#include "shell/ConfigurationDeserializer.h"

namespace Trelin {

bool ConfigurationLoader::Load(const lodrin::URL &location)
{
    // Cleared first, so a failed load leaves no earlier document behind.
    m_root = {};
    platform::fs::File file;
    const Bstrlib::BString path = location.ToString();
    if (!file.Open(path.view(), platform::fs::File::Mode::Read) || file.Size() > kMaxBytes)
        return false;
    file.Close();
    m_root = lodrin::XmlDocument::Load(location);
    return m_root.IsValid() && m_root.IsElement();
}

void ConfigurationLoader::Deserialize(IConfigurable &root)
{
    ConfigurationDeserializer deserializer(m_root);
    root.Accept(deserializer);
}

} // namespace Trelin
