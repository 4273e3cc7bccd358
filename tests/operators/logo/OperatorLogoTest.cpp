/*
 * Follows an operator logo from the SIM identity to the path the UI thread receives. Each test
 * fills a temporary device root with logo entries, logo files and SIM values, then calls Init(),
 * which has the radio library asked for the identity on another thread and the answer posted back.
 * The first five characters of the identity pick the registry entry, and an empty path means no
 * logo. Settings and the receiver have to be in place before Init(), and the dispatcher must be
 * pumped for an answer to arrive.
 */
#include "foundation/RegistryKey.h"
#include "operators/logo/OperatorLogoCustomization.h"
#include "platform/phone/SimIdentity.h"
#include "platform/process/Module.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Qxv::Services::CRIL::OperatorLogoCustomization;
using platform::phone::SimValue;

class OperatorLogoTest : public ::testing::Test {
protected:
    // The failure switch is an environment variable and so shared by the whole process; it is
    // cleared before the library can read it. The library is copied into the root, so a test can
    // remove it without touching the built one.
    OperatorLogoTest()
    {
        unsetenv("TRELIN_RIL_FAIL");
        std::filesystem::create_directories(Host("Windows"));
        std::filesystem::copy_file(TRELIN_RIL_LIBRARY, Host("Windows/libril.so"));
    }
    // The radio failure test ends with the switch still set, and this keeps it from the tests that
    // follow.
    ~OperatorLogoTest() override { unsetenv("TRELIN_RIL_FAIL"); }

    // Takes a path without a leading slash: joining an absolute path would discard the root and
    // leave the temporary directory.
    std::filesystem::path Host(const std::string &relative) const
    {
        return std::filesystem::path(root.Path()) / relative;
    }
    // An operator's logo entry, with its file when `exists`.
    void Configure(const std::u16string &code, const std::string &file, bool exists)
    {
        RegistryKey key(RegistryKey::RootKey::LocalMachine,
                        Bstrlib::BString(OperatorLogoCustomization::kLogoKey) + u"\\" + Bstrlib::BString(code));
        std::u16string cePath = u"\\Logos\\";
        cePath.append(file.begin(), file.end());
        ASSERT_TRUE(key.SetString(u"Logo", Bstrlib::BString(cePath)));
        // The registry entry is written either way, so a test can have an operator whose logo file
        // is missing.
        if (exists) {
            std::filesystem::create_directories(Host("Logos"));
            std::ofstream(Host("Logos/" + file)) << "logo";
        }
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    void Sim(SimValue which, const std::u16string &value) { ASSERT_TRUE(platform::phone::WriteSimValue(which, value)); }

    // The two lists grow together: threads[i] is the thread that delivered paths[i].
    struct Answers {
        std::vector<std::u16string> paths;
        std::vector<std::thread::id> threads;
        void On(Bstrlib::BString path)
        {
            paths.emplace_back(path.view());
            threads.push_back(std::this_thread::get_id());
        }
    };
    // Init and the first answer.
    std::u16string Lookup(OperatorLogoCustomization &logo, Answers &answers)
    {
        // Connected before Init() so that no answer can be missed.
        logo.OnLoadLogoComplete.Connect(&answers, &Answers::On);
        logo.Init();
        EXPECT_TRUE(ui.RunUntil([&] { return !answers.paths.empty(); }));
        // On a timeout the placeholder differs from every expected path and from the empty one, so
        // it cannot pass for "no logo".
        return answers.paths.empty() ? u"<none>" : answers.paths.front();
    }

    // Declared before ui, so the device root exists when the dispatcher is built and is removed
    // after it has gone.
    testsupport::TempDeviceRoot root{testsupport::TempDeviceRoot::Use::Device};
    TestUiDispatcher ui;
};

TEST_F(OperatorLogoTest, LogoFollowsTheIdentityTheRadioGives)
{
    struct Case {
        const char *what;
        std::u16string imsi, meid;
        std::u16string expected;
    };
    // Worked through: 310260123456789 gives 31026, whose file exists. 262019876543210 gives 26201,
    // which has an entry but no file. 20815 has no entry. Without an IMSI the MEID is used the
    // same way, A1000012345678F giving A1000.
    const Case cases[] = {
        {"IMSI of a configured operator", u"310260123456789", u"", u"\\Logos\\north.png"},
        {"IMSI of an operator without its file", u"262019876543210", u"", u""},
        {"IMSI of an unknown operator", u"208150000000000", u"", u""},
        {"MEID without a SIM", u"", u"A1000012345678F", u"\\Logos\\meid.png"},
        {"no SIM and no MEID", u"", u"", u""},
        {"short identity", u"3102", u"", u""},
    };
    Configure(u"31026", "north.png", true);
    Configure(u"26201", "south.png", false);
    Configure(u"A1000", "meid.png", true);
    for (const Case &c : cases) {
        // Both values are written each time, since those of the case before remain in the root.
        Sim(SimValue::Imsi, c.imsi);
        Sim(SimValue::Meid, c.meid);
        OperatorLogoCustomization logo;
        Answers answers;
        EXPECT_EQ(Lookup(logo, answers), c.expected) << c.what;
        EXPECT_EQ(answers.threads.front(), std::this_thread::get_id()) << c.what;
        // The radio is let go once it has answered, from the UI thread.
        ASSERT_NE(logo.GetReader(), nullptr);
        EXPECT_TRUE(ui.RunUntil([&] { return !logo.GetReader()->HoldsRadio(); })) << c.what;
    }
}

TEST_F(OperatorLogoTest, AnotherSimFromTheDeviceToolChangesTheLogo)
{
    Configure(u"31026", "north.png", true);
    Configure(u"26201", "south.png", true);
    struct Case {
        std::vector<std::string> command;
        std::u16string expected;
    };
    const Case cases[] = {
        {{"sim", "imsi", "310260123456789"}, u"\\Logos\\north.png"},
        {{"sim", "imsi", "262019876543210"}, u"\\Logos\\south.png"},
        {{"sim", "imsi", "none"}, u""},
    };
    for (const Case &c : cases) {
        // The tool changes the SIM value from outside, and a new lookup object then reads it.
        ASSERT_EQ(RunDeviceTool(root.Path(), c.command), 0) << c.command[2];
        OperatorLogoCustomization logo;
        Answers answers;
        EXPECT_EQ(Lookup(logo, answers), c.expected) << c.command[2];
    }
    // Typing slips are refused and change nothing.
    EXPECT_NE(RunDeviceTool(root.Path(), {"sim", "imsi", "31026 0"}), 0);
    // This one names a value the tool does not take; the one before has a space among its digits.
    EXPECT_NE(RunDeviceTool(root.Path(), {"sim", "iccid", "1"}), 0);
    // Still empty from the last case, "none", so neither refused command stored anything.
    EXPECT_EQ(platform::phone::ReadSimValue(SimValue::Imsi), u"");
}

// 3102 has fewer than five characters and is used whole. It is not matched as a prefix of the
// configured 31026, and both traces show it unpadded.
TEST_F(OperatorLogoTest, ShortIdentityIsTakenAsItIs)
{
    testsupport::DebugCapture debug;
    Sim(SimValue::Imsi, u"3102");
    Configure(u"31026", "north.png", true);
    OperatorLogoCustomization logo;
    Answers answers;
    EXPECT_EQ(Lookup(logo, answers), u"");
    EXPECT_TRUE(debug.Contains(u"\t\tCRil::ShowUserIdentity\t\t: (3102)\r\n"));
    EXPECT_TRUE(debug.Contains(u"\t\tOperatorLogoCustomization : GetLogoPath\t\t: (3102)\r\n"));
}

// No entry is configured, so the empty answer comes without a reader being made or the library
// loaded.
TEST_F(OperatorLogoTest, WithoutConfiguredOperatorsTheRadioIsNeverAsked)
{
    Sim(SimValue::Imsi, u"310260123456789");
    OperatorLogoCustomization logo;
    Answers answers;
    EXPECT_EQ(Lookup(logo, answers), u"");
    EXPECT_EQ(logo.GetReader(), nullptr);
    EXPECT_EQ(platform::process::Module::Loaded(u"ril.dll"), nullptr);
}

// The second Init() replaces the first lookup before the dispatcher has run, so one answer is
// expected and not two.
TEST_F(OperatorLogoTest, OnlyTheLatestLookupAnswers)
{
    Sim(SimValue::Imsi, u"310260123456789");
    Configure(u"31026", "north.png", true);
    OperatorLogoCustomization logo;
    Answers answers;
    logo.OnLoadLogoComplete.Connect(&answers, &Answers::On);
    logo.Init();
    logo.Init();
    EXPECT_NE(logo.GetReader(), nullptr);
    ASSERT_TRUE(ui.RunUntil([&] { return !answers.paths.empty(); }));
    // Entries run in order: an answer of the first reader would have come first.
    EXPECT_EQ(answers.paths, std::vector<std::u16string>{u"\\Logos\\north.png"});
}

TEST_F(OperatorLogoTest, AnAnswerAlreadyWaitingForALookupSinceReplacedIsIgnored)
{
    testsupport::DebugCapture debug;
    Sim(SimValue::Imsi, u"310260123456789");
    Configure(u"31026", "north.png", true);
    OperatorLogoCustomization logo;
    Answers answers;
    logo.OnLoadLogoComplete.Connect(&answers, &Answers::On);
    // This trace is written when a path has been found, before the answer reaches the UI thread,
    // so it shows the lookup's progress without pumping the dispatcher.
    const std::u16string found = u"\t\tOperatorLogoCustomization : strLogoPath\t\t: (\\Logos\\north.png)\r\n";
    logo.Init();
    // The first lookup's answer is read on the radio thread and posted to this
    // one, where it waits: nothing here runs it yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of using RunUntil, which would deliver the very answer that has to stay
    // queued.
    while (debug.Count(found) < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(debug.Count(found), 1u);
    // The trace comes before the post, so this leaves the radio thread time to queue the answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The second lookup's reader may well be given the first one's address.
    logo.Init();
    ASSERT_TRUE(ui.RunUntil([&] { return debug.Count(found) == 2 && !answers.paths.empty(); }));
    // The condition is never true: this only pumps for another 200 ms, so a stale answer would
    // still be caught.
    ui.RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(answers.paths, std::vector<std::u16string>{u"\\Logos\\north.png"});
}

// Each block sets one failure mode before building its lookup, and the lookup is gone before the
// next mode is set.
TEST_F(OperatorLogoTest, RadioFailuresAnswerNoLogoOrOnlyTrace)
{
    Sim(SimValue::Imsi, u"310260123456789");
    Configure(u"31026", "north.png", true);
    {
        setenv("TRELIN_RIL_FAIL", "reply", 1);
        OperatorLogoCustomization logo;
        Answers answers;
        EXPECT_EQ(Lookup(logo, answers), u"");
    }
    {
        setenv("TRELIN_RIL_FAIL", "initialize", 1);
        testsupport::DebugCapture debug;
        OperatorLogoCustomization logo;
        Answers answers;
        EXPECT_EQ(Lookup(logo, answers), u"");
        EXPECT_TRUE(debug.Contains(u"[cril] - procRIL_Initialize fail\r\n"));
        // The reader still exists after the failed start, but holds no radio.
        EXPECT_FALSE(logo.GetReader()->HoldsRadio());
    }
    {
        // A refused request only leaves its trace: nothing answers.
        setenv("TRELIN_RIL_FAIL", "identity", 1);
        testsupport::DebugCapture debug;
        OperatorLogoCustomization logo;
        Answers answers;
        logo.OnLoadLogoComplete.Connect(&answers, &Answers::On);
        logo.Init();
        // Runs what is queued without waiting for an answer, since none is expected here.
        ui.Get().ProcessAll();
        EXPECT_TRUE(answers.paths.empty());
        EXPECT_TRUE(debug.Contains(u"[ConnectionSetup,ril class,RIL_GetUserIdentity] fail!\r\n"));
    }
}

TEST_F(OperatorLogoTest, WithoutTheRadioLibraryTheAnswerIsNoLogo)
{
    // Removed before anything loaded it (a loaded library may stay in the process).
    std::filesystem::remove(Host("Windows/libril.so"));
    Sim(SimValue::Imsi, u"310260123456789");
    Configure(u"31026", "north.png", true);
    OperatorLogoCustomization logo;
    Answers answers;
    EXPECT_EQ(Lookup(logo, answers), u"");
    // A library that cannot be loaded ends like a radio without an identity: an empty answer, and
    // nothing held.
    EXPECT_FALSE(logo.GetReader()->HoldsRadio());
}

// Answers is declared outside the block so that it outlives the lookup. A late delivery would then
// be recorded and fail the test.
TEST_F(OperatorLogoTest, DestroyedBeforeTheAnswerNothingArrives)
{
    Sim(SimValue::Imsi, u"310260123456789");
    Configure(u"31026", "north.png", true);
    Answers answers;
    {
        OperatorLogoCustomization logo;
        logo.OnLoadLogoComplete.Connect(&answers, &Answers::On);
        logo.Init();
    }
    ui.Get().ProcessAll();
    EXPECT_TRUE(answers.paths.empty());
}

} // namespace
