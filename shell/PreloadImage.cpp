/*
 * Reads the image's path from the configuration and makes it absolute to the program; a child
 * registered here is deleted at once.
 */
#include "shell/PreloadImage.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/ShellPath.h"

namespace Trelin {

void PreloadImage::Register(ConfigurationType, const Bstrlib::BString &, IConfigurable *child) { delete child; }

void PreloadImage::Accept(ConfigurationDeserializer &deserializer)
{
    deserializer.ReadPath(m_path);
    m_path = AbsoluteToProgram(m_path);
}

} // namespace Trelin
