// Page addresses as a person types them from the README, on the bundled content: an
// address without the group its page is in is refused, naming the address that
// works, which then takes the running shell to the page; the same at the first
// start. What the shell says about itself on the command line speaks of the shell
// and standard error.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pageaddress {

using shelltest::Area;
using shelltest::CheckedShell;

class PageAddressProcessTest : public shelltest::ShellAtHomeTest {};

TEST_F(PageAddressProcessTest, AnAddressWithoutItsGroupIsRefusedNamingTheOneThatWorks)
{
    struct Case {
        const char *typed;
        const char *meant; // nullptr: no page of that name anywhere
    } const cases[] = {
        {"Trelin://display.page", "Trelin://settings\\display.page"},
        {"Trelin://sounds.page", "Trelin://settings\\sounds.page"},
        {"Trelin://nosuch.page", nullptr},
    };
    const Area page{0, 80, 480, 400};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        std::size_t said = shell.InstanceLog().size();
        EXPECT_EQ(shell.RunInstance({"--switchtopage", c.typed}), 2);
        const std::string refusal = shell.InstanceLog().substr(said);
        EXPECT_NE(refusal.find(std::string("--switchtopage: there is no page '") + c.typed + "'"), std::string::npos)
            << refusal;
        if (!c.meant) {
            EXPECT_EQ(refusal.find("the page of that name"), std::string::npos) << refusal;
            continue;
        }
        EXPECT_NE(refusal.find(std::string("the page of that name is '") + c.meant + "'"), std::string::npos)
            << refusal;

        // The address it names takes the shell there, as the window shows.
        const std::vector<int> before = shell.Settled(page);
        const std::size_t from = shell.LogSize();
        EXPECT_EQ(shell.RunInstance({"--switchtopage", c.meant}), 0) << shell.InstanceLog();
        EXPECT_TRUE(shell.Shown(c.meant, from));
        EXPECT_TRUE(shell.Changes(page, before)) << "the page shows";
        const std::size_t home = shell.LogSize();
        ASSERT_EQ(shell.Key("Home"), 0);
        ASSERT_TRUE(shell.Shown("Trelin://home.page", home));
    }
}

TEST(PageAddressFirstStartTest, AFirstStartWithAnAddressWithoutItsGroupNamesTheOneThatWorks)
{
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(shell.StartAtHome({"--switchtopage", "Trelin://display.page"}));
    EXPECT_TRUE(shell.Logs("--switchtopage: there is no page 'Trelin://display.page'; the page of that name is "
                           "'Trelin://settings\\display.page'; the command line was dropped"));
}

TEST(ShellWordsTest, WhatTheShellSaysOnTheCommandLineSpeaksOfTheShellAndStandardError)
{
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    // Longer than the sockets in it allow.
    const std::string tooLong = shell.Base() + "/" + std::string(90, 'r');
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        const char *said;
    } const cases[] = {
        {"--help", {"--help"}, {}, 0, "Trace messages go to standard error"},
        {"a runtime folder too long",
         {},
         {"TRELIN_RUNTIME_DIR=" + tooLong},
         1,
         "Trelin: cannot use the runtime folder: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t from = shell.InstanceLog().size();
        EXPECT_EQ(shell.RunProgram(TRELIN_PROGRAM, c.arguments, c.environment, std::chrono::seconds(20)), c.status);
        const std::string said = shell.InstanceLog().substr(from);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        for (const char *foreign : {"WinMain", "OutputDebugString"})
            EXPECT_EQ(said.find(foreign), std::string::npos) << said;
    }
}

} // namespace pageaddress
