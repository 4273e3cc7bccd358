/*
 * Looks up "launch" under the given key and passes its text with the command line to StartProgram;
 * a failed read and an empty text both end without a start.
 */
#include "services/rss/TickerProgram.h"

#include "foundation/RegistryKey.h"
#include "platform/process/Program.h"

namespace Qxv::Services::RSSReader {

void StartTickerProgram(platform::registry::Key root, const char16_t *key, const Bstrlib::BString &commandLine)
{
    RegistryKey registry(root, key);
    Bstrlib::BString program;
    if (!registry.GetString(u"launch", program) || program.length() == 0)
        return;
    platform::process::StartProgram(program.view(), commandLine.view());
}

} // namespace Qxv::Services::RSSReader
