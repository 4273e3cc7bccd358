// The script class "ElapsedTimer" on the fake clock.
#include "foundation/Fixed.h"
#include "platform/clock/Clock.h"
#include "platform/script/Script.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace pc = platform::clock;

class ElapsedTimerBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override
    {
        // The fake clock is switched on before any timer exists, so time moves only through
        // AdvanceFake. TearDown switches it off again, since the setting is not part of the
        // fixture and would carry over into other tests.
        pc::SetFake(true);
        ASSERT_EQ(luaopen_tavra(L), 1);
    }
    void TearDown() override { pc::SetFake(false); }

    // The expression's value as a raw 16.16 number (booleans as 0 or 1).
    int32_t Raw(const std::string &expression)
    {
        EXPECT_EQ(Run("result = " + expression), "");
        lua_getglobal(L, "result");
        const int32_t raw = lua_isboolean(L, -1) ? lua_toboolean(L, -1) : platform::script::ToFixed(L, -1);
        // Empties the stack so that repeated calls do not pile up results.
        lua_settop(L, 0);
        return raw;
    }
};

TEST_F(ElapsedTimerBindingTest, ReadingsCrossAsTruncatedSeconds)
{
    ASSERT_EQ(Run("t = ElapsedTimer()"), "");
    EXPECT_EQ(Raw("t:IsStopped()"), 1);
    ASSERT_EQ(Run("t:Start()"), "");
    EXPECT_EQ(Raw("t:IsStopped()"), 0);

    // The clock advances in nanoseconds: 1500000000 is 1.5 s, and 1.5 times 65536 is 0x18000.
    pc::AdvanceFake(1500000000);
    EXPECT_EQ(Raw("t:GetTime()"), 0x18000);
    EXPECT_EQ(Raw("t:GetElapsedTime()"), 0x18000);
    // 0.3 s is 19660.8 in 16.16: truncated, not rounded.
    pc::AdvanceFake(300000000);
    EXPECT_EQ(Raw("t:GetElapsedTime()"), 19660);
    // Each GetElapsedTime call measures from the one before, and the clock has not moved since, so
    // the second reading is 0.
    EXPECT_EQ(Raw("t:GetElapsedTime()"), 0);

    // Divides in float as the expected value, so that the comparison includes the precision lost
    // at that step.
    const float absolute = float(pc::PerformanceCounter()) / float(pc::PerformanceFrequency());
    EXPECT_EQ(Raw("t:GetAbsoluteTime()"), lodrin::fixed::FromFloat(absolute).Raw());
}

TEST_F(ElapsedTimerBindingTest, StopAdvanceAndReset)
{
    ASSERT_EQ(Run("t = ElapsedTimer() t:Start()"), "");
    pc::AdvanceFake(1000000000);
    // Stopped at 1 s, the timer gains 0.1 s from each Advance, which gives 1.2 s. The 4 s that
    // pass afterwards do not count.
    ASSERT_EQ(Run("t:Stop() t:Advance() t:Advance()"), "");
    pc::AdvanceFake(4000000000);
    EXPECT_EQ(Raw("t:IsStopped()"), 1);
    EXPECT_EQ(Raw("t:GetTime()"), lodrin::fixed::FromFloat(1.2f).Raw());
    ASSERT_EQ(Run("t:Reset()"), "");
    // Reset also sets a stopped timer running again, from zero.
    EXPECT_EQ(Raw("t:IsStopped()"), 0);
    EXPECT_EQ(Raw("t:GetTime()"), 0);
}

TEST_F(ElapsedTimerBindingTest, FirstArgumentMustBeATimer)
{
    ASSERT_EQ(Run("t = ElapsedTimer()"), "");
    // Called with a dot, so no object is passed implicitly and the first argument is just what is
    // written, or absent for Reset.
    const char *const calls[] = {
        "t.Start(nil)", "t.GetTime({})", "t.IsStopped(5)", "t.Reset()", "t.Advance(ILuaEvent)",
    };
    for (const char *call : calls)
        EXPECT_EQ(Run(call), "Invalid argument 1") << call;
    EXPECT_EQ(Run("assert(swig_type(t) == 'tavra::ElapsedTimer *')"), "");
}

} // namespace
