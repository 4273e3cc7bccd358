// The bundled sample content plays: its configuration reads, its pages attach and
// run their scripts, its dialogs show, and a shown page comes to rest.
#include "shell/DialogItem.h"
#include "shell/DialogItemCollection.h"
#include "shell/DialogRequest.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/Request.h"
#include "tavra/include/Component.h"
#include "tavra/include/MovieClip.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/Narrow.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ShellScene.h"
#include "tests/support/TraceCollector.h"
#include "tests/support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using Bstrlib::BString;

class BundledContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRELIN_SKIP_UNLESS_GRAPHICS(gl.Valid(), gl.Error());
        const char *source = std::getenv("TRELIN_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // The program lies in the shell's folder: the content's relative paths resolve there.
        std::filesystem::copy(std::string(source) + "/content/device/Windows", shell.content.HostPath(""),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        traces.Clear();
        // As the registry seed has it.
        shell.host.SetPersistent(BString(u"Trelin://music.page.hidden"), 1);
    }

    void Start()
    {
        // The start movie as the content has it.
        std::ifstream in(shell.content.HostPath("trelin.tvx"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        shell.Start(text, u"trelin.tvx");
    }

    testsupport::GlTestContext gl{480, 536};
    testsupport::ShellScene shell;
    testsupport::TraceCollector traces;
};

TEST_F(BundledContentTest, PagesShowRunTheirScriptsAndComeToRest)
{
    Start();
    EXPECT_EQ(Narrow(shell.root.startMovie.ToString()), "trelin.tvx");
    Trelin::Navigation &navigation = shell.Navigation();
    Trelin::PageGroup *root = navigation.GetTopLevelPageGroup();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->FindPage(BString(u"music.page"))->GetVisibility()) << "hidden by its setting";

    navigation.NavigateHome();
    EXPECT_EQ(Narrow(navigation.GetCurrentURL().ToString()), "Trelin://home.page");
    shell.Settle();
    EXPECT_TRUE(traces.Contains("home: page script ran for Trelin://home.page"));
    EXPECT_TRUE(traces.Contains("home: navigate in from 0"));
    EXPECT_FALSE(traces.Contains("Lua Error"));
    EXPECT_FALSE(shell.movie->IsUpdatePending()) << "a still page asks for no frames";

    ASSERT_TRUE(navigation.Navigate(lodrin::URL(BString(u"Trelin://calls.page"))));
    EXPECT_EQ(Narrow(navigation.GetTitle()), "Calls") << "from the start movie's locale file";
    shell.Settle(60);
    EXPECT_TRUE(traces.Contains("home: navigate out to 0"));
    EXPECT_TRUE(traces.Contains("calls: navigate in from 0 with Trelin://calls.page?filter=missed&view=list"));
    EXPECT_FALSE(navigation.GetCurrentRequest()->GetHasPreviousRequest());
    EXPECT_FALSE(shell.movie->IsUpdatePending()) << "the fade ends and the page stands still";

    EXPECT_FALSE(navigation.Navigate(lodrin::URL(BString(u"Trelin://music.page"))));
    ASSERT_TRUE(navigation.Navigate(lodrin::URL(BString(u"Trelin://settings"))));
    EXPECT_EQ(Narrow(navigation.GetCurrentRequest()->GetPage()->GetPath().ToString()), "Trelin://settings\\display.page");
    shell.Settle();
    // The display page shows the time.
    EXPECT_TRUE(traces.Contains("display: time "));
    EXPECT_TRUE(navigation.NavigateBack());
    shell.Settle();
    // Back to the calls page as it was left: its URL carries what the page noted.
    EXPECT_EQ(Narrow(navigation.GetCurrentURL().ToString(lodrin::URLParts::Parameters)), "Trelin://calls.page");
    EXPECT_EQ(Narrow(navigation.GetCurrentURL().GetParameter(BString(u"filter"))), "missed");
    EXPECT_FALSE(traces.Contains("Lua Error"));
}

// The people pages run their scripts to the end and come to rest, also where
// their services are not there and on a contact that does not exist.
TEST_F(BundledContentTest, PeoplePagesRunTheirScriptsWithoutError)
{
    Start();
    Trelin::Navigation &navigation = shell.Navigation();
    navigation.NavigateHome();
    shell.Settle();
    struct Case {
        const char16_t *url;
        const char *traced;
    } const cases[] = {
        {u"Trelin://favourites.page", "favourites: navigate in from 0"},
        {u"Trelin://contact.page?id=12", "contact: navigate in from 0"},
        {u"Trelin://contact.page", "contact: navigate in from 0"},
        {u"Trelin://calls.page?filter=incoming", "calls: navigate in from 0 with Trelin://calls.page?filter=incoming"},
    };
    for (const Case &c : cases) {
        traces.Clear();
        ASSERT_TRUE(navigation.Navigate(lodrin::URL(BString(c.url)))) << Narrow(BString(c.url));
        shell.Settle(60);
        EXPECT_TRUE(traces.Contains(c.traced)) << c.traced;
        EXPECT_FALSE(traces.Contains("Lua Error")) << Narrow(BString(c.url)) << ": " << traces.Text();
        EXPECT_FALSE(shell.movie->IsUpdatePending()) << Narrow(BString(c.url)) << " stands still";
    }
    EXPECT_EQ(Narrow(navigation.GetTitle()), "Calls");
    ASSERT_TRUE(navigation.NavigateBack());
    shell.Settle(60);
    EXPECT_EQ(Narrow(navigation.GetCurrentURL().ToString()), "Trelin://contact.page");
}

TEST_F(BundledContentTest, DialogsShowAndAnswer)
{
    Start();
    shell.Navigation().NavigateHome();
    shell.Settle();
    Trelin::DialogRequest *confirm = shell.Dialogs().GetDialog(lodrin::URL(BString(u"confirm.dialog")));
    confirm->Show();
    EXPECT_EQ(Narrow(confirm->GetURL().ToString()), "confirm.dialog?question=leave");
    shell.Frame();
    EXPECT_TRUE(traces.Contains("dialog: shown for confirm.dialog?question=leave"));
    confirm->Exit(static_cast<int>(Trelin::DialogExitType::Cancel));
    shell.Settle();
    EXPECT_FALSE(shell.Dialogs().CurrentlyShowingDialog());

    Trelin::DialogRequest *choose = shell.Dialogs().GetDialog(lodrin::URL(BString(u"common\\choose.dialog")));
    Trelin::DialogItem *tree = shell.Dialogs().GetDialogTree(choose->GetDialog());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->GetHasChildren());
    EXPECT_EQ(tree->GetChildren()->GetCount(), 3);
    choose->Show();
    shell.Frame();
    shell.Frame();
    // Its list fills from the dialog tree through the application, which this
    // scene has not: the list's script runs and leaves it empty, without error.
    EXPECT_TRUE(traces.Contains("choose: list for common\\choose.dialog"));
    choose->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    shell.Settle();
    EXPECT_FALSE(traces.Contains("Lua Error"));
}

} // namespace
