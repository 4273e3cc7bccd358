#include "tavra/include/ElapsedTimer.h"

#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

namespace pc = platform::clock;

class ElapsedTimerTest : public ::testing::Test {
protected:
    void SetUp() override { pc::SetFake(true); }
    void TearDown() override { pc::SetFake(false); }

    static void Wait(double seconds) { pc::AdvanceFake(int64_t(seconds * 1e9 + 0.5)); }

    // Runs a script of steps on a new timer: "start", "stop", "reset", "advance",
    // "+S" (S seconds pass), and checks "time=S", "elapsed=S", "stopped=B".
    static void Play(const std::string &script)
    {
        SCOPED_TRACE(script);
        tavra::ElapsedTimer timer;
        std::istringstream steps(script);
        std::string step;
        while (steps >> step) {
            SCOPED_TRACE(step);
            const auto eq = step.find('=');
            const std::string name = step.substr(0, eq);
            if (step[0] == '+')
                Wait(std::stod(step.substr(1)));
            else if (step == "start")
                timer.Start();
            else if (step == "stop")
                timer.Stop();
            else if (step == "reset")
                timer.Reset();
            else if (step == "advance")
                timer.Advance();
            else if (name == "time")
                EXPECT_FLOAT_EQ(timer.GetTime(), std::stof(step.substr(eq + 1)));
            else if (name == "elapsed")
                EXPECT_FLOAT_EQ(timer.GetElapsedTime(), std::stof(step.substr(eq + 1)));
            else if (name == "stopped")
                EXPECT_EQ(timer.IsStopped(), step.substr(eq + 1) == "1");
            else
                FAIL() << "unknown step";
        }
    }
};

TEST_F(ElapsedTimerTest, Readings)
{
    const char *const scripts[] = {
        // running time and readings that partition it
        "stopped=1 start stopped=0 +1.5 time=1.5 elapsed=1.5 elapsed=0 +0.25 elapsed=0.25 time=1.75",
        // a stopped span is not counted, and the clock is frozen meanwhile
        "start +1 stop stopped=1 +2 time=1 start +0.5 time=1.5 elapsed=0.5",
        // stopping a stopped timer leaves the stop time where it was
        "start +1 stop +1 stop +1 start time=1",
        // the stop is a reading: a stopped timer reports nothing more until it runs
        "start +1 elapsed=1 +0.5 stop +2 elapsed=0 elapsed=0 time=1.5",
        // advancing a stopped timer steps its frozen clock by a tenth each time
        "start +1 stop advance advance advance time=1.3 elapsed=0.3 elapsed=0 stopped=1",
        // ...and the steps stay counted once it runs again
        "start +1 stop advance advance +5 start +1 time=2.2",
        // a running timer has no frozen clock to advance
        "start +1 advance stopped=0 time=1 elapsed=1 +1 time=2",
        // starting a running timer only moves the previous reading
        "start +1 start +0.5 elapsed=0.5 time=1.5",
        // reset runs from 0
        "start +3 elapsed=3 +1 reset time=0 +0.25 time=0.25 elapsed=0.25",
        // also from a stopped timer, whose stopped span is not carried over
        "start +1 stop +5 reset stopped=0 time=0 elapsed=0 +1 time=1 elapsed=1",
        "reset +2 time=2 stopped=0",
    };
    for (const char *script : scripts)
        Play(script);
}

TEST_F(ElapsedTimerTest, NewTimerIsStoppedButReadsTheLiveCounter)
{
    tavra::ElapsedTimer timer;
    EXPECT_TRUE(timer.IsStopped());
    const int64_t counter = pc::PerformanceCounter();
    const float seconds = float(counter) / float(pc::PerformanceFrequency());
    EXPECT_FLOAT_EQ(timer.GetAbsoluteTime(), seconds);
    EXPECT_FLOAT_EQ(timer.GetTime(), seconds);
    Wait(2);
    EXPECT_FLOAT_EQ(timer.GetAbsoluteTime(), float(counter + 2000000000) / 1e9f);
}

TEST_F(ElapsedTimerTest, AbsoluteTimeFreezesWithTheClock)
{
    tavra::ElapsedTimer timer;
    timer.Start();
    Wait(1);
    timer.Stop();
    const float frozen = timer.GetAbsoluteTime();
    EXPECT_FLOAT_EQ(frozen, float(pc::PerformanceCounter()) / 1e9f);
    Wait(3);
    EXPECT_EQ(timer.GetAbsoluteTime(), frozen);
    timer.Start();
    EXPECT_FLOAT_EQ(timer.GetAbsoluteTime(), float(pc::PerformanceCounter()) / 1e9f);
}

} // namespace
