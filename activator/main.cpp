// TrelinActivateToday: see Activator.h. The arguments are joined back into the one
// command line the program is specified to parse.
#include "activator/Activator.h"
#include "platform/fs/CePath.h"
#include "platform/sanitizer/LibrariesStayLoaded.h"
#include "platform/text/Utf.h"

#include <string>

int main(int argc, char **argv)
{
    platform::fs::SetModulePath(u"\\Windows\\TrelinActivateToday.exe");
    std::u16string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += u' ';
        commandLine += platform::text::FromUtf8(argv[i]);
    }
    return Trelin::Today::Activator::Run(commandLine);
}
