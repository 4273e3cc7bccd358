#pragma once
// What the phone's message composer does when its user presses Send: a new
// message to one address in the named store's outgoing folder, submitted, so
// that the emulated network moves it to sent items a moment later.
#include <string>
#include <string_view>

namespace platform::pim {

struct ComposedMessage {
    std::u16string store;   // "SMS" or a mail account's store name
    std::u16string to;      // the address
    std::u16string subject; // mail only
    std::u16string text;
};

// False with a message when the store is missing, the address is empty or the
// store refuses the message.
bool SendComposedMessage(const ComposedMessage &message, std::string &error);

// The program that stands for the phone's composer ("\Windows\tmail.exe" of the
// device root, a link to a program of the build): the program it leads to, empty
// when there is none.
std::string ComposerProgram();
// Links the composer to that program (an absolute path to an executable file), or
// takes the link away for an empty path. A file of the device's own at that place
// is left alone. False with a message when refused.
bool SetComposerProgram(const std::string &program, std::string &error);

} // namespace platform::pim
