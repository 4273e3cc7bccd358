#pragma once
// A small device content of the tests' own, written over the bundled one: a red
// home page "Trelin://Home.page" and a green "Trelin://Second.page", each a page component from
// one library, and a blue dialog "Ask.dialog". The home page binds both softkeys: the left one
// traces "left softkey ran", the right one shows the dialog or, while it is up,
// cancels it.
#include <string>

namespace shelltest {

// Page area pixels (desktop coordinates) and their colours.
inline constexpr int kPageX = 240;
inline constexpr int kPageY = 52 + 40;
inline constexpr int kDialogX = 240;
inline constexpr int kDialogY = 52 + 250;

// The configuration names the start movie `startMovie` in \Windows; the tests
// write another start movie there when they want one. A test may give the home
// page a script of its own; it should trace "home page loaded" when done.
void WriteFixtureContent(const std::string &deviceRoot, const std::string &startMovie = "Start.tvx",
                         const std::u16string &homeScript = {});

// The scripts of all three components, for tests that need more than the home page's;
// an empty one keeps the standard script. Each runs in its component, where the
// component's sprite ("homeBack", "secondBack", "askBack") is a global.
struct FixtureScripts {
    std::u16string home;
    std::u16string second;
    std::u16string dialog;
};
void WriteFixtureContent(const std::string &deviceRoot, const FixtureScripts &scripts);

// The host path of a file of the device root, as it is written.
std::string DeviceFile(const std::string &deviceRoot, const std::string &relative);

} // namespace shelltest
