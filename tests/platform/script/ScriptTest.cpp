/*
 * Checks the script layer's conversions between Lua values and engine values, its chunk loading,
 * the pointer it keeps per state, and the allocator beneath it. Numbers are read either as whole
 * integers or as 16.16 fixed point; both first round to the nearest 1/65536, and the integer then
 * takes the floor. A slower reference written out in the tests is compared with the quick
 * conversions over many edge values. Most tests share a fixture that opens one state each and work
 * directly on its stack, so stack indices depend on what was pushed before.
 */
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform::script;

// Lets unique_ptr end a state through Close; unique_ptr does not call it for a null pointer.
struct StateCloser {
    void operator()(lua_State *L) const { Close(L); }
};
using State = std::unique_ptr<lua_State, StateCloser>;

class ScriptTest : public ::testing::Test {
protected:
    // Must stay declared before L, which is read from it.
    State state{NewState()};
    lua_State *L = state.get();

    // A failing chunk is reported but does not end the test; the error text is then returned as
    // the result. The whole stack is cleared, so values the caller had pushed are gone afterwards.
    std::string RunForString(const std::string &code)
    {
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return result;
    }
};

TEST_F(ScriptTest, StateOpensTheStandardLibraries)
{
    EXPECT_EQ(RunForString("return type(print) .. type(package) .. type(string.format) .. type(math.floor) .. type(table.insert)"),
              "functiontablefunctionfunctionfunction");
}

// asFixed counts units of 1/65536: 2.75 * 65536 = 180224 = 0x2c000.
struct ReadCase {
    double number;
    int32_t asInteger;
    int32_t asFixed;
};

TEST_F(ScriptTest, NumbersReadBackRoundThenFloorAndSaturate)
{
    // Rounding comes before the floor: 2.9999999999999996 rounds to 196608 units, exactly 3, so it
    // reads as 3 and not 2. The floor goes down for negatives, so -2.25 gives -3. The two forms
    // saturate separately: 70000 fits an integer, but 70000 * 65536 does not fit in 32 bits.
    const ReadCase cases[] = {
        {2.75, 2, 0x2c000},
        {-0.5, -1, -0x8000},
        {70000, 70000, std::numeric_limits<int32_t>::max()},
        {2.9999999999999996, 3, 0x30000},
        {1.5, 1, 0x18000},
        {-2.25, -3, -0x24000},
        {1.0 / 65536 * 0.4, 0, 0},       // below half a unit rounds to 0
        {1.0 / 65536 * 0.6, 0, 1},       // above half a unit rounds to 1
        {-32768, -32768, std::numeric_limits<int32_t>::min()},
        {5e9, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
        {-5e9, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
        {std::nan(""), 0, 0},
    };
    for (const ReadCase &c : cases) {
        lua_pushnumber(L, c.number);
        EXPECT_EQ(ToInteger(L, -1), c.asInteger) << c.number;
        EXPECT_EQ(ToFixed(L, -1), c.asFixed) << c.number;
        lua_pop(L, 1);
    }
}

// The conversions as first written (round to the unit with nearbyint, then floor and
// saturate in double precision): the quick forms must agree with them on every input.
int32_t SaturatedReference(double value)
{
    // The range is tested before the cast because casting a double outside the range of int32_t is
    // undefined. NaN would pass both tests, so it has to be turned into 0 beforehand, as
    // UnitsReference does.
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    // The cast drops any fraction toward zero, so callers pass values that are already whole.
    return static_cast<int32_t>(value);
}

double UnitsReference(double number)
{
    // In the default rounding mode nearbyint takes ties to the even neighbour: 1.5 and 2.5 units
    // both become 2. Infinity stays infinite and is saturated later.
    const double units = std::nearbyint(number * 65536.0);
    return std::isnan(units) ? 0.0 : units;
}

TEST_F(ScriptTest, QuickConversionsAgreeWithRoundingThenFlooring)
{
    const double unit = 1.0 / 65536;
    const double inf = std::numeric_limits<double>::infinity();
    // 2^51 units are 2^35 as a number, far beyond 32 bits, so on both sides of this limit the two
    // readings must saturate.
    const double limit = 0x1p51 / 65536;  // where the quick path hands over
    std::vector<double> numbers = {
        0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.75, -2.75,
        unit / 2, -unit / 2, 1.5 * unit, -1.5 * unit, 2.5 * unit, -2.5 * unit,  // halves of a unit go to even
        0.5 + unit / 2, -0.5 - unit / 2, unit * 0.4999999, unit * 0.5000001, -unit * 0.5000001,
        std::nextafter(1.0, 0.0), std::nextafter(-1.0, 0.0), std::nextafter(3.0, 4.0),
        32767.99998, 32768.0, -32768.0, -32768.00001, 32767.0 + 65535.5 * unit,
        2147483647.0, 2147483647.5, 2147483648.0, -2147483648.0, -2147483648.5, -2147483649.0,
        std::nextafter(2147483648.0, 0.0), std::nextafter(-2147483648.0, 0.0),
        limit, -limit, std::nextafter(limit, 0.0), std::nextafter(-limit, 0.0), std::nextafter(limit, inf),
        limit - 0.5 * unit, -limit + 0.5 * unit, limit * 4, -limit * 4,
        1e300, -1e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), -std::numeric_limits<double>::denorm_min(),
        inf, -inf, std::nan(""), -std::nan(""),
    };
    // Every half unit over a stretch around zero, where ties are thickest.
    for (int halves = -600; halves <= 600; ++halves)
        numbers.push_back(halves * unit / 2);
    // Each number goes through the stack and through the direct functions, against the same
    // reference. For -1.5 units the reference rounds to -2, so the fixed value is -2 and the
    // integer is floor(-2 / 65536) = -1.
    for (double number : numbers) {
        lua_pushnumber(L, number);
        const double units = UnitsReference(number);
        EXPECT_EQ(ToFixed(L, -1), SaturatedReference(units)) << number;
        EXPECT_EQ(ToInteger(L, -1), SaturatedReference(std::floor(units / 65536.0))) << number;
        EXPECT_EQ(FixedOfNumber(number), SaturatedReference(units)) << number;
        EXPECT_EQ(IntegerOfNumber(number), SaturatedReference(std::floor(units / 65536.0))) << number;
        lua_pop(L, 1);
    }
    // Numeric strings convert as the runtime converts them.
    lua_pushliteral(L, "-2.5");
    // -2.5 floors to -3, while the fixed value keeps the half: -2.5 * 65536 = -163840 = -0x28000.
    EXPECT_EQ(ToInteger(L, -1), -3);
    EXPECT_EQ(ToFixed(L, -1), -0x28000);
    lua_pop(L, 1);
}

TEST_F(ScriptTest, NonNumbersReadAsZero)
{
    lua_pushnil(L);
    lua_pushboolean(L, 1);
    lua_newtable(L);
    // Indices 1 to 3 are the nil, the boolean and the table, as the stack was empty before. True
    // reads as 0, not 1.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(ToInteger(L, i), 0);
        EXPECT_EQ(ToFixed(L, i), 0);
    }
    // An index above the top holds no value at all, and must read like nil.
    EXPECT_EQ(ToInteger(L, 10), 0);  // none
}

TEST_F(ScriptTest, PushedNumbersKeepTheirValue)
{
    // 0x18000 is 98304 units, and 98304 / 65536 = 1.5.
    PushFixed(L, 0x18000);
    EXPECT_EQ(lua_tonumber(L, -1), 1.5);
    PushFixed(L, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(lua_tonumber(L, -1), -32768.0);
    // Pushed without scaling: as a fixed value 70000 would be out of range.
    PushInteger(L, 70000);
    EXPECT_EQ(lua_tonumber(L, -1), 70000.0);
    EXPECT_EQ(ToInteger(L, -1), 70000);
    PushInteger(L, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ToInteger(L, -1), std::numeric_limits<int32_t>::min());
}

TEST_F(ScriptTest, StringsAreUtf8InsideAndUtf16Outside)
{
    // Covers UTF-8 sequences of one to four bytes; the last character is a surrogate pair in
    // UTF-16. The text is 11 units outside and 19 bytes inside.
    const std::u16string text = u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600";
    PushString(L, text);
    lua_setglobal(L, "s");
    // Inside the script the text is UTF-8: the emoji alone takes 4 bytes.
    EXPECT_EQ(RunForString("return tostring(#s)"), std::to_string(std::strlen("Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80")));
    // Fetched again from the global, because RunForString has emptied the stack.
    lua_getglobal(L, "s");
    std::u16string back;
    ASSERT_TRUE(ToString16(L, -1, back));
    EXPECT_EQ(back, text);
}

TEST_F(ScriptTest, ToString16ConvertsNumbersWithoutChangingTheSlot)
{
    std::u16string out = u"unchanged";
    lua_pushnil(L);
    EXPECT_FALSE(ToString16(L, -1, out));
    // A failed conversion leaves the caller's string as it was.
    EXPECT_EQ(out, u"unchanged");
    lua_pushnumber(L, 12);
    ASSERT_TRUE(ToString16(L, -1, out));
    EXPECT_EQ(out, u"12");
    // lua_tolstring turns a number on the stack into a string in place, which would confuse a
    // lua_next walk if the slot were a key. The slot must still hold a number here.
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
}

// Writes each unit low byte first after the mark, so U+65E5 becomes e5 65. Surrogate pairs pass
// through as two units.
std::vector<unsigned char> Utf16LeWithBom(const std::u16string &text)
{
    std::vector<unsigned char> bytes{0xff, 0xfe};
    for (char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xff));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

TEST_F(ScriptTest, LoadsUtf16SourceWithByteOrderMark)
{
    const auto bytes = Utf16LeWithBom(u"return '\u00e9t\u00e9 \u65e5', 1 + 2");
    ASSERT_EQ(LoadBuffer(L, bytes.data(), bytes.size(), "wide"), 0) << lua_tostring(L, -1);
    // Two results are asked for, so the string lies at -2 and the sum at -1.
    ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
    std::u16string text;
    ASSERT_TRUE(ToString16(L, -2, text));
    EXPECT_EQ(text, u"\u00e9t\u00e9 \u65e5");
    EXPECT_EQ(ToInteger(L, -1), 3);
}

TEST_F(ScriptTest, LoadsPlainUtf8SourceAndReportsSyntaxErrors)
{
    // The first three bytes are the UTF-8 byte order mark, which the Lua parser would not accept
    // as source text.
    const std::string good = "\xef\xbb\xbfreturn 'caf\xc3\xa9'";
    ASSERT_EQ(LoadBuffer(L, good.data(), good.size(), "utf8"), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "caf\xc3\xa9");
    const std::string bad = "return (";
    EXPECT_EQ(LoadBuffer(L, bad.data(), bad.size(), "bad"), LUA_ERRSYNTAX);
    // The wide form must give the same error code as the plain one, so callers need not know the
    // encoding.
    const auto wideBad = Utf16LeWithBom(u"return (");
    EXPECT_EQ(LoadBuffer(L, wideBad.data(), wideBad.size(), "wideBad"), LUA_ERRSYNTAX);
}

// The writer for lua_dump, called once per piece; a result other than 0 would stop the dump.
int CollectBytes(lua_State *, const void *p, size_t size, void *ud)
{
    auto *out = static_cast<std::string *>(ud);
    out->append(static_cast<const char *>(p), size);
    return 0;
}

TEST_F(ScriptTest, LoadsPrecompiledChunksWithAndWithoutTheWideSignature)
{
    // Called with 4 it returns 4 * 10 + 7 = 47. A chunk that lost its argument would return 7.
    const std::string source = "local a, b = ... return (a or 0) * 10 + 7";
    ASSERT_EQ(luaL_loadbuffer(L, source.data(), source.size(), "src"), 0);
    std::string chunk;
    ASSERT_EQ(lua_dump(L, &CollectBytes, &chunk), 0);
    lua_settop(L, 0);
    ASSERT_EQ(chunk.compare(0, 4, "\x1bLua"), 0);

    // The wide signature is put in front of the complete chunk, whose own signature stays in place
    // behind it.
    const std::string wide = std::string("\x1b\0L\0u\0a\0", 8) + chunk;
    for (const std::string *bytes : std::initializer_list<const std::string *>{&wide, &chunk}) {
        ASSERT_EQ(LoadBuffer(L, bytes->data(), bytes->size(), "chunk"), 0) << lua_tostring(L, -1);
        lua_pushnumber(L, 4);
        ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
        EXPECT_EQ(lua_tonumber(L, -1), 47);
        lua_settop(L, 0);
    }
    // A truncated chunk is refused, not run.
    const std::string truncated = wide.substr(0, wide.size() / 2);
    EXPECT_NE(LoadBuffer(L, truncated.data(), truncated.size(), "cut"), 0);
}

TEST_F(ScriptTest, AwesomeDataIsSharedByCoroutines)
{
    int marker = 0;
    // A new state starts with no pointer set.
    EXPECT_EQ(lua_getawesomedata(L), nullptr);
    lua_setawesomedata(L, &marker);
    lua_State *thread = lua_newthread(L);
    EXPECT_EQ(lua_getawesomedata(thread), &marker);
    int other = 0;
    // Setting it through the coroutine changes what the main state reads, so there is one slot for
    // both and not a copy made when the thread was created.
    lua_setawesomedata(thread, &other);
    EXPECT_EQ(lua_getawesomedata(L), &other);

    // States made elsewhere keep theirs too.
    lua_State *plain = luaL_newstate();
    lua_setawesomedata(plain, &marker);
    lua_State *plainThread = lua_newthread(plain);
    EXPECT_EQ(lua_getawesomedata(plainThread), &marker);
    // The pointer of one state must not show through in another.
    EXPECT_EQ(lua_getawesomedata(L), &other);
    lua_close(plain);
}

TEST_F(ScriptTest, StateMemoryComesFromTheFastAllocator)
{
    void *ud = nullptr;
    // The allocator function itself is compared; its user data is fetched only because the call
    // reports it.
    EXPECT_EQ(lua_getallocf(L, &ud), Allocator());
    lua_pushstring(L, std::string(1000, 'x').c_str());
    // Lua returns a pointer to the text behind the string's header, so IsFastBlock has to
    // recognise addresses inside a block, not just its start.
    EXPECT_TRUE(IsFastBlock(lua_tostring(L, -1)));
    lua_newuserdata(L, 64);
    EXPECT_TRUE(IsFastBlock(lua_touserdata(L, -1)));
}

TEST(FastAllocator, GlobalNewAndDeleteUseIt)
{
    auto plain = std::make_unique<int>(5);
    EXPECT_TRUE(IsFastBlock(plain.get()));
    auto array = std::make_unique<double[]>(100);
    EXPECT_TRUE(IsFastBlock(array.get()));
    // An alignment above the default makes new and delete use their overloads that take
    // std::align_val_t, which need replacing separately from the plain ones.
    struct alignas(64) Wide {
        char bytes[64];
    };
    auto aligned = std::make_unique<Wide>();
    EXPECT_TRUE(IsFastBlock(aligned.get()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.get()) % 64, 0u);
    // The form that returns null instead of throwing is an overload too, while its block is freed
    // with the ordinary delete.
    int *nothrow = new (std::nothrow) int(3);
    EXPECT_TRUE(IsFastBlock(nothrow));
    delete nothrow;

    // A variable on the stack shows that IsFastBlock can also answer no.
    int local = 0;
    EXPECT_FALSE(IsFastBlock(&local));

    void *p = fast_malloc(10);
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, 10);
    p = fast_realloc(p, 100000);
    ASSERT_NE(p, nullptr);
    // Index 9 is the last of the ten bytes written before the block grew, so it shows that all of
    // the old size was carried over.
    EXPECT_EQ(static_cast<unsigned char *>(p)[9], 7);
    fast_free(p);
    // Freeing null must do nothing, as with free.
    fast_free(nullptr);
    fast_compact();
}

} // namespace
