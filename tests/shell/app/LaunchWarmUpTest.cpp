// The shell's launch runs the favourites query once, so that the contact store
// keeps the favourites from then on; a store that cannot be opened is logged
// and the shell still launches.
#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>
#include <filesystem>

#include "platform/window/Window.h"
#include "services/contacts/PoomDatabase.h"
#include "shell/Application.h"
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

} // namespace
