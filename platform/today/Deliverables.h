#pragma once
// The programs and libraries of the system, put where the phone keeps them: links in
// the device root's "\Windows" folder to what the build made ("\Windows\trelin.exe"
// to Trelin, "\Windows\libTrelinToday.so" to the plug-in, ...), so that starting a
// program or loading a library by its phone name finds them.
#include <string>
#include <string_view>
#include <vector>

namespace platform::today {

struct Deliverable {
    const char16_t *phoneName; // in "\Windows"
    const char *built;         // the build's file name
};

// Trelin, TrelinActivateToday, the plug-in, its companion library, the demo
// player's and the composer's stand-ins, the music engine and the album's indexer.
const std::vector<Deliverable> &Deliverables();

// Links the phone path to the host file. An existing link is replaced; anything else
// at the path is left alone (false then, as when the link cannot be made).
bool LinkIntoDevice(std::u16string_view phonePath, const std::string &hostFile);

// Links every deliverable that the folder holds; the phone names linked.
std::vector<std::u16string> LinkDeliverables(const std::string &folder);

} // namespace platform::today
