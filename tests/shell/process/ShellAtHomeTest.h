#pragma once
// The fixture of a test that starts where a person starts: the shell on its own X
// server and device root (the bundled content), its home page's script run and
// the page brought in, so taps reach it. A test that changes the device first, or
// starts elsewhere, uses CheckedShell itself.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

namespace shelltest {

class ShellAtHomeTest : public ::testing::Test {
protected:
    // With that many favourite contacts added from outside once home is shown.
    explicit ShellAtHomeTest(int favourites = 0) : m_favourites(favourites) {}

    // A fixture that adds to this calls it first and stops on HasFatalFailure().
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_TRUE(shell.StartAtHome());
        ASSERT_TRUE(shell.AddFavourites(m_favourites));
    }

    CheckedShell shell;

private:
    const int m_favourites;
};

} // namespace shelltest
