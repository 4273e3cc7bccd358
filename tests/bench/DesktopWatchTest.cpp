// When a picture of the window counts as the settled page being in sight, the rule
// the start, page-change and stillness watches share.
#include "bench/DesktopWatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using benchscreen::Picture;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// A page of two colours: a dark top strip over a light page area.
Picture Page()
{
    Picture picture;
    picture.pixels.resize(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.pixels[std::size_t(y * kWidth + x)] = y < 52 ? 0x202838u : 0xE8ECF0u;
    return picture;
}

// The page with a width x height block at (x, y) painted in a colour.
Picture WithBlock(std::uint32_t colour, int x, int y, int width, int height)
{
    Picture picture = Page();
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            picture.pixels[std::size_t(row * kWidth + column)] = colour;
    return picture;
}

struct Case {
    std::string what;
    Picture picture;
    bool showsPage;
};

TEST(DesktopWatchTest, APictureShowsThePageOnlyWithNothingUndrawn)
{
    const Picture page = Page();
    const std::uint32_t screen = benchscreen::kScreenColour;
    const Case cases[] = {
        {"the page itself", page, true},
        {"the page within the drawing's rounding", WithBlock(0xE4EEF4u, 0, 100, kWidth, 100), true},
        {"a clock's digits that moved on (3,000 pixels)", WithBlock(0xFFFFFFu, 400, 10, 60, 50), true},
        {"one pixel not drawn yet", WithBlock(screen, 240, 320, 1, 1), false},
        {"an icon's area not drawn yet (3,000 pixels, under 1%)", WithBlock(screen, 100, 300, 60, 50), false},
        {"the whole window not drawn yet", WithBlock(screen, 0, 0, kWidth, kHeight), false},
        {"another picture over 1% of the window", WithBlock(0x000000u, 0, 200, kWidth, 7), false},
        {"no picture", Picture{}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(benchscreen::ShowsPage(c.picture, page), c.showsPage) << c.what;
}

TEST(DesktopWatchTest, UndrawnCountsThePixelsThatShowTheScreen)
{
    EXPECT_EQ(benchscreen::Undrawn(Page()), 0u);
    EXPECT_EQ(benchscreen::Undrawn(WithBlock(benchscreen::kScreenColour, 10, 10, 60, 50)), 3000u);
}

} // namespace
