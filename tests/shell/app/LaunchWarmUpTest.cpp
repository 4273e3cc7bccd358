// The shell's launch runs the favourites query once, so that the contact store
// keeps the favourites from then on; a store that cannot be opened is logged
// and the shell still launches. Once launched, frames that stop settle the page
// at rest only after a pause with no frame.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <cstdlib>
#include <filesystem>

#include "platform/window/Window.h"
#include "services/contacts/PoomDatabase.h"
#include "shell/Application.h"
#include "tavra/include/Movie.h"
#include "tests/support/DisplayRequirement.h"
#include "tests/support/LogCollector.h"
#include "tests/support/ShellContent.h"

namespace {

using Trelin::Application;
using Trelin::services::contacts::PoomDatabase;
namespace window = platform::window;

class LaunchWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = testsupport::CheckRequiredDisplay(); !missing.empty())
            FAIL() << missing;
        PoomDatabase::DestroyInstance();
        device.Write(u"Start.tvx", testsupport::ShellContent::RootMovie());
        device.Write(u"trelin.xml", u"<Application TavraPath=\"" + device.Path(u"Start.tvx") + u"\"/>");
        static const bool registered = window::RegisterClass(u"LaunchWarmUpTest", &window::DefWindowProc);
        ASSERT_TRUE(registered);
        owned = std::make_unique<Application>();
        application = owned.get();
        application->GetLogManager().AddListener(&log, 0, Bstrlib::BString());
        window::WindowOptions options;
        options.width = 64;
        options.height = 64;
        // A real window: the stage draws into it.
        options.onScreen = true;
        handle = window::CreateWindow(u"LaunchWarmUpTest", options);
        if (!handle) {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "no X display";
            FAIL() << "no on-screen window";
        }
        application->SetHWND(handle);
    }
    void TearDown() override
    {
        PoomDatabase::DestroyInstance();
        if (application) {
            application->GetLogManager().RemoveListener(&log);
            application->SetHWND(nullptr);
            owned.reset();
        }
        if (handle)
            window::DestroyWindow(handle);
        window::Message message;
        while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE)) {
        }
    }

    testsupport::ShellContent device;
    testsupport::LogCollector log;
    std::unique_ptr<Application> owned;
    Application *application = nullptr;
    window::HWND handle = nullptr;
};

TEST_F(LaunchWarmUpTest, TheFavouritesAreCachedOnceLaunched)
{
    application->Launch();
    EXPECT_TRUE(PoomDatabase::Instance().HasCachedFavourites());
    EXPECT_TRUE(log.Texts(u"Contacts", 3).empty());
}

TEST_F(LaunchWarmUpTest, AStoreThatCannotOpenIsLoggedAndTheShellLaunches)
{
    // A folder where the store's file should be: the store cannot be opened.
    std::filesystem::create_directories(device.HostPath("contacts.db"));
    EXPECT_NO_THROW(application->Launch());
    const std::vector<std::u16string> errors = log.Texts(u"Contacts", 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], u"Application::Launch could not read the favourite contacts: "
                         u"Trelin::services::contacts::PoomDatabase::InitializePoom: 0x80004005\n");
}

// The shell as its window's loop drives it: a frame drawn, then the messages
// that came meanwhile (the settling timer's among them once it is due).
class ApplicationRestTest : public LaunchWarmUpTest {
protected:
    using Clock = std::chrono::steady_clock;

    void DrawFrame()
    {
        application->GetMovie()->UpdateReset(); // drawn, changed or not
        application->RenderFrame(true);
        lastFrame = Clock::now();
        TakeMessages();
    }
    static void TakeMessages()
    {
        window::Message message;
        while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE))
            window::DispatchMessage(message);
    }
    // Takes messages until the page has settled `rests` times or `limit` has passed.
    void WaitForRests(int rests, std::chrono::milliseconds limit)
    {
        const Clock::time_point end = Clock::now() + limit;
        while (application->GetRestCount() < rests && Clock::now() < end) {
            window::WaitMessage(10);
            TakeMessages();
        }
    }

    Clock::time_point lastFrame;
};

// A finger's drag draws a frame for each move and none in between: the page
// settles (and empties the caches the next frame would fill again) once, a
// pause after the last frame, not after each.
TEST_F(ApplicationRestTest, FramesThatStopSettleOnceAPauseAfterTheLast)
{
    const auto pause = std::chrono::milliseconds(Application::kRestPauseMs);
    application->Launch();
    DrawFrame();
    WaitForRests(1, 20 * pause);
    const int rests = application->GetRestCount();
    ASSERT_GE(rests, 1) << "the launched page never settled";

    for (int frame = 0; frame < 30; ++frame)
        DrawFrame();
    EXPECT_EQ(application->GetRestCount(), rests) << "settled between frames that follow each other";

    WaitForRests(rests + 1, 20 * pause);
    EXPECT_EQ(application->GetRestCount(), rests + 1);
    EXPECT_GE(Clock::now() - lastFrame, pause) << "settled before the pause";

    // Settled, it settles no more until something is drawn again.
    WaitForRests(rests + 2, 3 * pause);
    EXPECT_EQ(application->GetRestCount(), rests + 1);
}

} // namespace
