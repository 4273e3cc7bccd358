// The bundled people pages with their services, in this process: the sample
// contacts' favourites become tiles with pictures, a contact's page keeps the
// numbers its list shows for as long as it shows them, and its Call button
// reaches the phone.
#include "platform/phone/Recorder.h"
#include "services/contacts/PoomContact.h"
#include "services/contacts/PoomDatabase.h"
#include "shell/Request.h"
#include "tavra/include/Component.h"
#include "tavra/include/Debug.h"
#include "tavra/include/MovieClip.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ShellScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bstrlib::BString;
using Trelin::services::contacts::PoomDatabase;

std::vector<std::string> g_traces;

void Collect(const char16_t *text)
{
    std::string line;
    for (const char16_t *p = text; *p; ++p)
        line += char(*p < 128 ? *p : '?');
    g_traces.push_back(line);
}

int Traced(const std::string &text)
{
    return int(std::count_if(g_traces.begin(), g_traces.end(),
                             [&](const std::string &line) { return line.find(text) != std::string::npos; }));
}

class PeoplePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl.Valid())
            GTEST_SKIP() << gl.Error();
        const char *source = std::getenv("TRELIN_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const std::string device = std::string(source) + "/content/device";
        const auto copy = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        // The shell's folder holds the content; the contact store seeds from the
        // device root, whose sample pictures lie under Windows.
        std::filesystem::copy(device + "/Windows", shell.content.HostPath(""), copy);
        std::filesystem::create_directories(shell.content.HostPath("Windows/Pictures"));
        std::filesystem::copy(device + "/Windows/Pictures", shell.content.HostPath("Windows/Pictures"), copy);
        std::filesystem::copy_file(device + "/contacts.txt", shell.content.HostPath("contacts.txt"));
        g_traces.clear();
        platform::phone::ClearRecordedCalls();
        tavra::Debug::OnTrace.Connect(&Collect);
        shell.host.serviceModules = true;

        std::ifstream in(shell.content.HostPath("trelin.tvx"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        shell.Start(text, u"trelin.tvx");
        shell.Navigation().NavigateHome();
        shell.Settle();
    }
    void TearDown() override
    {
        tavra::Debug::OnTrace.Disconnect(&Collect);
        PoomDatabase::DestroyInstance();
    }

    void Show(const std::u16string &url)
    {
        ASSERT_TRUE(shell.Navigation().Navigate(lodrin::URL(BString(url))));
        shell.Settle(60);
        ASSERT_EQ(Traced("Lua Error"), 0) << g_traces.back();
    }

    lua_State *PageState()
    {
        tavra::Component *root = shell.Navigation().GetCurrentRequest()->GetRootComponent();
        return root && root->GetComponentClip() ? root->GetComponentClip()->GetLUAState() : nullptr;
    }

    void Tap(int x, int y)
    {
        shell.movie->ProcessMouseEvent(tavra::MouseEvent::Down, x, y);
        shell.movie->ProcessMouseEvent(tavra::MouseEvent::Up, x, y);
        shell.Settle();
    }

    TestUiDispatcher ui;
    testsupport::GlTestContext gl{480, 536};
    testsupport::ShellScene shell;
};

TEST_F(PeoplePagesTest, FavouritesAreTilesWithTheirPictures)
{
    Show(u"Trelin://favourites.page");
    EXPECT_EQ(Traced("favourites: 6 contacts"), 1);
    struct Case {
        const char *tile;
        bool picture;
    } const cases[] = {
        {"Ana Moreira", true},   // 64 x 64
        {"Bj?rn ?kesson", true}, // wide
        {"Zo? Ngata", true},     // tall
        {"?ukasz Wi?niewski", true}, // larger than a texture may be
        {"Kwame Mensah", false}, // does not decode
        {"Sam [Work] Lee", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Traced(std::string("favourites: tile ") + c.tile + (c.picture ? " (picture)" : " (no picture)")), 1)
            << c.tile;
}

TEST_F(PeoplePagesTest, AContactPageKeepsItsNumbersAndItsCallButtonCalls)
{
    boost::intrusive_ptr<Trelin::services::contacts::PoomContact> ana =
        PoomDatabase::Instance().GetContactByNumber(BString(u"+351 912 345 678"));
    ASSERT_TRUE(ana);
    const BString id = ana->GetIDForLua();
    Show(u"Trelin://contact.page?id=" + std::u16string(id.view()));
    EXPECT_EQ(Traced("contact: Ana Moreira with 1 numbers"), 1);
    EXPECT_EQ(Traced("contact: number Mobile +351 912 345 678"), 1);

    // The list reads its properties again when its rows are made anew: after
    // the script's garbage is collected, they must still be the page's.
    lua_State *L = PageState();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(testsupport::RunChunk(L, "collectgarbage() collectgarbage()"
                                       " local rows = PersonNumbers:GetGenerator() local numbers = rows.Collection"
                                       " rows.Collection = nil rows.Collection = numbers"),
              "");
    for (int i = 0; i < 5; ++i)
        shell.Frame();
    EXPECT_EQ(Traced("contact: number Mobile +351 912 345 678"), 2);

    // The Call button, along the bottom of the page.
    Tap(240, 486);
    EXPECT_EQ(Traced("contact: calling +351 912 345 678"), 1);
    const std::vector<std::string> calls = platform::phone::RecordedCalls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string &call) {
        return call.rfind("make-call +351 912 345 678", 0) == 0;
    })) << (calls.empty() ? "no call" : calls.back());
}

} // namespace
