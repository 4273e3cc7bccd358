// The video started ahead, on a thread of its own, for the thread that asked: that
// thread's Start takes it over, other threads are refused, and the asking thread keeps
// a locale of its own until then (SDL sets the process's locale from the environment
// for a moment as it starts). The video starts once a process: each case runs in a
// process of its own.
#include "platform/window/SdlVideo.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <thread>

namespace sdlvideoaheadtest {

using platform::window::SdlVideo;

class SdlVideoAheadTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SdlVideoAheadTest, TheAskingThreadTakesTheVideoOverAndGetsTheProcessLocaleBack)
{
    EXPECT_EXIT(
        {
            SdlVideo &video = SdlVideo::Instance();
            video.StartAhead();
            if (uselocale(locale_t(0)) == LC_GLOBAL_LOCALE)
                std::exit(2);
            video.StartAhead(); // once only: nothing more happens
            if (!video.Start())
                std::exit(3);
            if (uselocale(locale_t(0)) != LC_GLOBAL_LOCALE)
                std::exit(4);
            SdlVideo::NativeWindow window;
            if (!video.CreateWindow(u"ahead", 0, 0, 64, 48, window, false) || window.x11Window == 0)
                std::exit(5);
            std::exit(video.NativeDisplay() ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SdlVideoAheadTest, AnotherThreadCannotTakeTheVideoOver)
{
    EXPECT_EXIT(
        {
            SdlVideo &video = SdlVideo::Instance();
            video.StartAhead();
            bool other = true;
            std::thread([&] { other = video.Start(); }).join();
            if (other)
                std::exit(2);
            std::exit(video.Start() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SdlVideoAheadTest, WithoutADisplayTheStartFailsAndLeavesTheThreadAsItWas)
{
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":9731", 1);
            SdlVideo &video = SdlVideo::Instance();
            video.StartAhead();
            if (video.Start())
                std::exit(2);
            std::exit(uselocale(locale_t(0)) == LC_GLOBAL_LOCALE ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace sdlvideoaheadtest
