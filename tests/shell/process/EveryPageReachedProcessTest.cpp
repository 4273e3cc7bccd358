// Every page the bundled trelin.xml names is reached from home by taps alone, as a
// person finds it: each route is the taps from home and the page each tap brings
// in; the softkeys take the person home again. The pages named by the device's
// trelin.xml are read from it, so a page added there without a way to it fails.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace everypagetest {

using shelltest::CheckedShell;

constexpr int kLeftX = 60, kRightX = 420;

struct Step {
    int x, y;           // page pixels of the tap
    const char *arrive; // the start of the URL of the page it brings in
};

struct Softkey {
    int x;              // desktop pixels, on the softkey strip
    const char *arrive; // the start of the URL of the page it brings in
};

// The right softkey is Home on the pages.
const Softkey kHome{kRightX, "Trelin://home.page"};
// The left one is Back, which from a page opened from home is home too.
const Softkey kBackHome{kLeftX, "Trelin://home.page"};

struct Route {
    const char *page; // as trelin.xml names it
    std::vector<Step> taps;
    std::vector<Softkey> home; // the softkeys that lead home again
};

// The names of trelin.xml's pages (its text is UTF-16; the names are ASCII).
std::set<std::string> NamedPages(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i + 1] == 0)
            text.push_back(bytes[i]);
    std::set<std::string> names;
    const std::regex page("<Page Name=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), page); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

class EveryPageReachedProcessTest : public ::testing::Test {
protected:

    CheckedShell shell;
};

TEST_F(EveryPageReachedProcessTest, EveryPageOfTheConfigurationIsReachedFromHomeByTaps)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", 0));

    // Home's parts (tools/make-content draws them): tiles, cards, the buttons at
    // its sides; then the parts of the pages on the way.
    const Step people{127, 374, "Trelin://people.page"};
    const Step favourites{397, 29, "Trelin://favourites.page"};
    const Step messagesCard{240, 262, "Trelin://messaging.page"};
    const Step emailCard{390, 262, "Trelin://folder.page?store="};
    const Step textMessages{240, 104, "Trelin://folder.page?store="};
    const Step firstConversation{120, 98, "Trelin://conversation.page"};
    const Step operatorButton{428, 126, "Trelin://operator.page"};
    const std::vector<Route> routes = {
        {"home.page", {}, {}},
        {"calls.page", {{353, 374, "Trelin://calls.page?filter=all"}}, {kHome}},
        {"calls.page", {{90, 262, "Trelin://calls.page?filter=missed"}}, {kHome}},
        {"people.page", {people}, {kHome}},
        {"favourites.page", {people, favourites}, {kHome}},
        {"contact.page",
         {people, favourites, {86, 186, "Trelin://contact.page?id="}},
         {{kLeftX, "Trelin://favourites.page"}, kHome}},
        {"contact.page", {people, {200, 90, "Trelin://contact.page?id="}}, {{kLeftX, "Trelin://people.page"}, kHome}},
        {"music.page", {{52, 80, "Trelin://music.page"}}, {kHome}},
        {"photos.page", {{52, 126, "Trelin://photos.page"}}, {kHome}},
        {"programs.page", {{52, 172, "Trelin://programs.page"}}, {kHome}},
        {"weather.page", {{428, 80, "Trelin://weather.page"}}, {kHome}},
        {"operator.page", {operatorButton}, {kHome}},
        {"operatorhome.page", {operatorButton, {396, 28, "Trelin://operatorhome.page"}}, {kHome}},
        {"messaging.page", {messagesCard}, {kHome}},
        {"folder.page", {emailCard}, {kHome}},
        {"folder.page", {messagesCard, textMessages}, {kHome}},
        {"conversation.page", {messagesCard, textMessages, firstConversation}, {kHome}},
        {"message.page", {emailCard, {120, 98, "Trelin://message.page"}}, {kHome}},
        {"compose.page", {messagesCard, textMessages, firstConversation, {240, 494, "Trelin://compose.page"}}, {kHome}},
        {"display.page", {{127, 478, "Trelin://settings\\display.page"}}, {kBackHome}},
        {"sounds.page", {{353, 478, "Trelin://settings\\sounds.page"}}, {kHome}},
    };

    std::set<std::string> reached;
    for (const Route &route : routes) {
        SCOPED_TRACE(route.page);
        for (const Step &step : route.taps) {
            const std::size_t from = shell.LogSize();
            ASSERT_EQ(shell.Tap(step.x, step.y), 0);
            ASSERT_TRUE(shell.Logs(std::string("Navigate in complete: ") + step.arrive, from));
        }
        reached.insert(route.page);
        for (const Softkey &softkey : route.home) {
            const std::size_t from = shell.LogSize();
            ASSERT_EQ(shell.Softkey(softkey.x), 0);
            ASSERT_TRUE(shell.Logs(std::string("Navigate in complete: ") + softkey.arrive, from));
        }
    }

    const std::set<std::string> named = NamedPages(shell.DevicePath("Windows/trelin.xml"));
    // Read whole: the first page and one of the nested group's.
    ASSERT_TRUE(named.count("home.page") && named.count("sounds.page")) << named.size() << " pages read";
    for (const std::string &page : named)
        EXPECT_TRUE(reached.count(page)) << page << " has no route from home";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace everypagetest
