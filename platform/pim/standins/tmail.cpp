// tmail.exe: the phone's message composer, which the shell opens with
// "-service STORE -to ADDRESS -subject TEXT -text TEXT" to compose a message. The
// stand-in has no window of its own: it sends what it was handed at once, as its
// user would by pressing Send, and says so on standard error.
#include "platform/pim/MessageCompose.h"
#include "platform/text/Utf.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    platform::pim::ComposedMessage message;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::u16string *field = nullptr;
        if (std::strcmp(argv[i], "-service") == 0)
            field = &message.store;
        else if (std::strcmp(argv[i], "-to") == 0)
            field = &message.to;
        else if (std::strcmp(argv[i], "-subject") == 0)
            field = &message.subject;
        else if (std::strcmp(argv[i], "-text") == 0)
            field = &message.text;
        if (!field) {
            std::fprintf(stderr, "[tmail] unknown option %s\n", argv[i]);
            return 2;
        }
        *field = platform::text::FromUtf8(argv[i + 1]);
    }
    if (message.store.empty())
        message.store = u"SMS";
    std::string error;
    if (!platform::pim::SendComposedMessage(message, error)) {
        std::fprintf(stderr, "[tmail] not sent: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "[tmail] sent to %s\n", platform::text::ToUtf8(message.to).c_str());
    return 0;
}
