// A bound method that only answers a question draws no frame, whatever its
// signature: an interface's getter is not const, so the binding table marks it a
// query, and a script that only asks notes no effect. A call that may change
// something still does, and a const method is a query without a mark.
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace querytest {

// As the list generators' interfaces are: pure virtual, none of it const.
class Rows {
public:
    virtual ~Rows() = default;
    virtual int IndexOf(int row) = 0;
    virtual void Select(int row) = 0;
};

class Table : public Rows {
public:
    int IndexOf(int row) override { return row * 2; }
    void Select(int row) override { m_selected = row; }
    int Selected() const { return m_selected; }

private:
    int m_selected = -1;
};

lodrin::swig::Module &QueryModule()
{
    static lodrin::swig::Module module("querytest");
    return module;
}

using namespace lodrin::swig;

// The table reads as a table.
// clang-format off
const ClassBinding<Table> s_table(QueryModule(), {
    .name = "Table",
    .pretty = "querytest::Table *",
    .constructor = Constructor<Table>,
    .destructor = DeleteObject<Table>,
    .methods = {{"IndexOf", Query<&Rows::IndexOf, Table>},
                {"IndexOfUnmarked", Method<&Rows::IndexOf, Table>},
                {"Select", Method<&Rows::Select, Table>},
                {"Selected", Method<&Table::Selected>}},
});
// clang-format on

} // namespace querytest

namespace {

struct QueryStateCloser {
    void operator()(lua_State *L) const { platform::script::Close(L); }
};

// Runs `code` watched as the engine runs a script call: "effect", "none", or the error.
std::string RunQueryWatched(lua_State *L, const std::string &code)
{
    EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0) << lua_tostring(L, -1);
    bool effect = false;
    const int status = platform::script::PCallWatchingEffect(L, 0, 0, 0, effect);
    const std::string error = status == 0 ? "" : (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, 0);
    return error.empty() ? (effect ? "effect" : "none") : "error: " + error;
}

TEST(QueryBindingTest, AQueryNotesNoEffectWhateverItsSignature)
{
    std::unique_ptr<lua_State, QueryStateCloser> state{platform::script::NewState()};
    lua_State *L = state.get();
    querytest::QueryModule().Open(L);
    ASSERT_EQ(luaL_dostring(L, "t = Table()"), 0) << lua_tostring(L, -1);
    struct Case {
        const char *code;
        const char *expected;
    } const cases[] = {
        {"assert(t:IndexOf(3) == 6)", "none"},
        {"assert(t:Selected() == -1)", "none"},
        {"t:IndexOfUnmarked(3)", "effect"},
        {"t:Select(2)", "effect"},
        // An effect noted before a query in the same call stands.
        {"t:Select(1) t:IndexOf(1)", "effect"},
        // A query that fails is still no effect: the error is the script's.
        {"pcall(t.IndexOf, 'not a table', 1)", "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunQueryWatched(L, c.code), c.expected) << c.code;
}

} // namespace
