// The video's start and the session bus. Where no bus is named and none is at its
// usual place, no helper is started to make one (that was a fork of the whole program
// at every start); a bus the user names is still what the video reaches for, whether
// the video starts on the calling thread or ahead on a thread of its own. A stand-in
// helper on the path leaves a mark when it runs; each start runs in a process of its
// own, as the video starts once a process.
#include "platform/window/SdlVideo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

namespace sessionbustest {

struct BusCase {
    const char *name;
    const char *address; // null: none named
    bool helperRuns;
};

class SessionBusTest : public ::testing::TestWithParam<std::tuple<BusCase, bool>> {
protected:
    void SetUp() override
    {
        // The start runs again in a new process of this program: both find the same
        // folder through the environment.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char *dir = std::getenv("TRELIN_BUS_TEST_DIR")) {
            m_dir = dir;
            return;
        }
        char pattern[] = "/tmp/trelin-bus-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_own = true;
        setenv("TRELIN_BUS_TEST_DIR", m_dir.c_str(), 1);
        std::filesystem::create_directories(m_dir + "/bin");
        std::filesystem::create_directories(m_dir + "/runtime");
        const std::string helper = m_dir + "/bin/dbus-launch";
        std::ofstream(helper) << "#!/bin/sh\n: > \"" << Mark() << "\"\nexit 1\n";
        std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        if (!m_own)
            return;
        unsetenv("TRELIN_BUS_TEST_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string Mark() const { return m_dir + "/helper-ran"; }

    std::string m_dir;
    bool m_own = false;
};

TEST_P(SessionBusTest, AHelperRunsOnlyForABusTheUserNamed)
{
    const BusCase &bus = std::get<0>(GetParam());
    const bool ahead = std::get<1>(GetParam());
    EXPECT_EXIT(
        {
            setenv("PATH", (m_dir + "/bin:/usr/bin:/bin").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (m_dir + "/runtime").c_str(), 1);
            if (bus.address)
                setenv("DBUS_SESSION_BUS_ADDRESS", bus.address, 1);
            else
                unsetenv("DBUS_SESSION_BUS_ADDRESS");
            if (ahead)
                platform::window::SdlVideo::Instance().StartAhead();
            if (!platform::window::SdlVideo::Instance().Start())
                std::exit(3);
            // Programs started later see the environment as it was given.
            const char *after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            std::exit((bus.address ? after && std::string(after) == bus.address : !after) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::filesystem::exists(Mark()), bus.helperRuns);
}

INSTANTIATE_TEST_SUITE_P(Buses, SessionBusTest,
                         ::testing::Combine(::testing::Values(BusCase{"NoneNamedNoneThere", nullptr, false},
                                                              BusCase{"OneToStartNamedByTheUser", "autolaunch:", true}),
                                            ::testing::Values(false, true)),
                         [](const ::testing::TestParamInfo<std::tuple<BusCase, bool>> &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_StartedAhead" : "_StartedHere");
                         });

} // namespace sessionbustest
