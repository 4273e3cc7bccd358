// The bundled lists scroll as a user drives them through the X server: a drag
// moves the calls list and the favourites grid, a pull past the start springs
// back, the wheel and the keys move them.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using shelltest::Picture;
using shelltest::CheckedShell;

constexpr int kTop = 52;

struct Area {
    int x, y, width, height; // page pixels
};

std::vector<int> Pixels(const Picture &picture, const Area &area)
{
    std::vector<int> values;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const shelltest::Rgb rgb = picture.At(x, y + kTop);
            values.push_back(rgb.r << 16 | rgb.g << 8 | rgb.b);
        }
    return values;
}

struct ListCase {
    const char *page;
    const char *url;
    Area list;
    const char *ready; // what the page traces once its list is filled
};

class ListPageScrollTest : public ::testing::TestWithParam<ListCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_TRUE(shell.StartAtHome());
        // Favourites enough for five rows of tiles.
        for (int i = 0; i < 7; ++i)
            ASSERT_EQ(shell.RunDevice({"contact", "add", "FirstName=Fav", "LastName=Number" + std::to_string(i),
                                       "QxvFavorite=1"}),
                      0);
    }


    // The list's pixels once they have stopped changing.
    std::vector<int> Settled(const Area &area)
    {
        std::vector<int> last = Pixels(shell.Shot(), area);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<int> now = Pixels(shell.Shot(), area);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    // Waits until the list's pixels differ from `before`, then until they rest;
    // empty when they did not change.
    std::vector<int> Moved(const Area &area, const std::vector<int> &before)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
            if (Pixels(shell.Shot(), area) != before)
                return Settled(area);
        return {};
    }
    // Waits until the list's pixels are `target` again.
    bool Back(const Area &area, const std::vector<int> &target)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
            if (Pixels(shell.Shot(), area) == target)
                return true;
        return false;
    }

    std::string X(const Area &area) const { return std::to_string(area.x + area.width / 2); }
    std::string Y(int pageY) const { return std::to_string(pageY + kTop); }

    CheckedShell shell;
};

TEST_P(ListPageScrollTest, DragsTheWheelAndKeysMoveTheList)
{
    const ListCase &c = GetParam();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", c.url}), 0);
    ASSERT_TRUE(shell.Logs(std::string("Navigate in complete: ") + c.url, from));
    ASSERT_TRUE(shell.Logs(c.ready, from));
    const Area &list = c.list;
    const std::vector<int> start = Settled(list);

    // A pull down at the start follows the finger while it holds, and springs back.
    const int middle = list.y + list.height / 2;
    ASSERT_EQ(shell.RunScreen({"jump", X(list), Y(middle)}), 0);
    ASSERT_EQ(shell.RunScreen({"press"}), 0);
    for (int step = 1; step <= 8; ++step)
        ASSERT_EQ(shell.RunScreen({"jump", X(list), Y(middle + 12 * step)}), 0);
    EXPECT_FALSE(Moved(list, start).empty()) << "the list follows the finger past its start";
    ASSERT_EQ(shell.RunScreen({"release"}), 0);
    EXPECT_TRUE(Back(list, start)) << "and springs back";

    // Dragged up, it moves.
    ASSERT_EQ(shell.RunScreen({"drag", X(list), Y(middle + 100), X(list), Y(middle - 100), "10", "16"}), 0);
    EXPECT_FALSE(Moved(list, start).empty());

    // The keys: Page Up returns to the start, Down moves a row, Up moves it back.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(shell.RunScreen({"key", "Prior"}), 0);
    EXPECT_TRUE(Back(list, start)) << "Page Up returns to the start";
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    EXPECT_FALSE(Moved(list, start).empty()) << "Down moves a row";
    ASSERT_EQ(shell.RunScreen({"key", "Up"}), 0);
    EXPECT_TRUE(Back(list, start)) << "Up moves it back";
    ASSERT_EQ(shell.RunScreen({"key", "Next"}), 0);
    EXPECT_FALSE(Moved(list, start).empty()) << "Page Down moves a page";
    ASSERT_EQ(shell.RunScreen({"key", "Prior"}), 0);
    EXPECT_TRUE(Back(list, start));

    // The wheel: a notch towards the user moves down, away from the user back up.
    ASSERT_EQ(shell.RunScreen({"wheel", X(list), Y(middle), "1"}), 0);
    EXPECT_FALSE(Moved(list, start).empty());
    ASSERT_EQ(shell.RunScreen({"wheel", X(list), Y(middle), "-1"}), 0);
    EXPECT_TRUE(Back(list, start));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

INSTANTIATE_TEST_SUITE_P(BundledLists, ListPageScrollTest,
                         ::testing::Values(ListCase{"calls", "Trelin://calls.page?filter=all", {24, 80, 432, 412},
                                                    "calls: history all 30"},
                                           ListCase{"favourites", "Trelin://favourites.page", {16, 56, 448, 472},
                                                    "favourites: 13 contacts"}),
                         [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.page); });

} // namespace
