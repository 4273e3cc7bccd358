/*
 * Parses the location before asking for its type, and joins only a relative one to the current
 * module's URL.
 */
#include "shell/ShellPath.h"

namespace Trelin {

lodrin::URL AbsoluteToProgram(const lodrin::URL &url)
{
    url.EnsureParsed();
    if (url.GetType() != lodrin::URLType::Relative)
        return url;
    return lodrin::URL::MakeAbsolute(lodrin::URL::GetCurrentModuleUrl(), url);
}

} // namespace Trelin
