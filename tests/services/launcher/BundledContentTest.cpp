// The programs page's bundled data as the managers read it from a device made from
// content/: every shortcut listed with an icon, the debug tools and hidden files
// left out, the moved shortcut of the launcher list found again, the operator's
// entry re-rooted, and taps that start programs or fail.
#include "services/launcher/LaunchManagers.h"
#include "services/launcher/ShellPreviewHost.h"
#include "tests/support/DeviceTestEnvironment.h"

#include "platform/process/Program.h"
#include "platform/shell/DefaultIcons.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

namespace {

using namespace Qxv::Services::Launcher;
using Bstrlib::BString;

// GetLaunchItems hands over a reference that is already counted. Passing false makes the pointer
// adopt it; adding another would keep the collection alive after the test.
template <class Manager>
boost::intrusive_ptr<typename Manager::Collection> Items(Manager *manager)
{
    return boost::intrusive_ptr<typename Manager::Collection>(manager->GetLaunchItems(), false);
}

// Members are built in this order and destroyed in reverse, so the device root is in place before
// the dispatcher exists and outlasts it.
class BundledContentTest : public ::testing::Test {
protected:
    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(BundledContentTest, TheStartMenuListsEveryShortcutWithItsIcon)
{
    auto items = Items(ProgramFolderManager_Instance());
    std::vector<std::u16string> names;
    for (int i = 0; i < items->GetCount(); ++i) {
        ProgramFolderItem *item = items->GetMutableItem(i);
        names.emplace_back(item->GetName().view());
        tavra::Image *icon = item->GetIcon();
        // A missing icon has to end the test here, because the next check dereferences it. The
        // name goes into the message to tell which shortcut failed.
        ASSERT_TRUE(icon) << std::string(names.back().begin(), names.back().end());
        EXPECT_EQ(icon->GetWidth(), 32);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Bubbles", u"Calculator", u"Camera Roll", u"Chess", u"Converter",
                                                  u"Documents", u"Ghost", u"Memo", u"Radio", u"Recorder", u"Services",
                                                  u"Settings", u"Slides", u"Solitaire", u"Spreadsheet", u"Stopwatch",
                                                  u"Torch", u"Voice Memo", u"Writer"}));
}

TEST_F(BundledContentTest, RegistrySourcesReadWithTheirRepairs)
{
    auto composites = Items(CompositeManager_Instance());
    // The counts are asserted, not just expected: a collection answers an index past its end with
    // an empty item, so the checks below would otherwise fail in a misleading way.
    ASSERT_EQ(composites->GetCount(), 5);
    EXPECT_TRUE(composites->GetItem(0)->GetReadOnly());
    EXPECT_FALSE(composites->GetItem(1)->GetReadOnly());
    EXPECT_EQ(composites->GetItem(2)->GetPath(), u"\\Windows\\Start Menu\\Programs\\Office\\Writer.lnk");

    auto operators = Items(OperatorManager_Instance());
    ASSERT_EQ(operators->GetCount(), 2);
    EXPECT_EQ(operators->GetItem(0)->GetPath(), u"\\Windows\\Start Menu\\Programs\\Services.lnk");

    auto programs = Items(ProgramManager_Instance());
    ASSERT_EQ(programs->GetCount(), 4);
    EXPECT_EQ(programs->GetItem(2)->GetName(), u"Solitaire");
}

TEST_F(BundledContentTest, TapsStartTheirProgramsOrFail)
{
    // The start log is shared by the whole process. Clearing it first makes starts[0] the program
    // launched by this test.
    platform::process::ClearStartLog();
    auto composites = Items(CompositeManager_Instance());
    EXPECT_TRUE(composites->GetMutableItem(0)->Launch());
    EXPECT_FALSE(composites->GetMutableItem(4)->Launch()); // Ghost: its program is missing
    const auto starts = platform::process::StartLog();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0].program, u"\\Windows\\calc.exe");
    EXPECT_NE(starts[0].pid, 0);
    // Launch returns without waiting for the program, so the test waits for it here and leaves no
    // process running behind it.
    platform::process::WaitForProgram(starts[0].pid, platform::process::kWaitForever, nullptr);
}

} // namespace
