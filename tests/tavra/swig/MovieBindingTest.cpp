// The script faces of the movie ("Movie" with "UpdateReset") and of its scenes.
#include "foundation/SwigScriptObject.h"
#include "platform/clock/Clock.h"
#include "platform/script/Script.h"
#include "tavra/include/Movie.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tavra/include/Stage.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"

#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace {

using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentWriter;

// Shows that a script can make a movie's next frame due. The test writes a small document, loads
// it and borrows the Lua state of the active scene. It then calls UpdateAndRender under a fake
// clock, and this stage counts each BeginScene, so a frame that is not due leaves the count alone.
class CountingStage : public tavra::Stage {
public:
    bool BeginScene(tavra::RenderContext *) override
    {
        ++renders;
        return true;
    }
    int renders = 0;
};

// "" on success, else the error text; a result is left in the global "result".
std::string RunScript(lua_State *L, const std::string &code)
{
    return testsupport::RunChunk(L, code);
}

std::string Global(lua_State *L, const char *name)
{
    lua_getglobal(L, name);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
    lua_pop(L, 1);
    return value;
}

// The destructor restores the real clock even when a failed ASSERT leaves the test early.
struct FakeClock {
    FakeClock() { platform::clock::SetFake(true); }
    ~FakeClock() { platform::clock::SetFake(false); }
};

TEST(MovieBindingTest, ScriptsRestartTheFrameClock)
{
    // Nothing in the test moves the fake time, so only a reset can make another frame due.
    FakeClock clock;
    testsupport::MovieDocumentFolder folder;
    MovieDocumentNode movieNode(u"Movie");
    movieNode.Child(MovieDocumentNode(u"LibraryManager"));
    movieNode.Child(std::move(MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"Platform"))
                                  .Value(u"Value", std::u16string(u"GLESPlatform"))));
    movieNode.Child(MovieDocumentNode(u"Scene"));
    MovieDocumentWriter::WriteFile(folder.HostPath("m.tavra"), MovieDocumentWriter::Write(movieNode));

    boost::intrusive_ptr<tavra::Movie> movie(new tavra::Movie);
    ASSERT_TRUE(movie->Load(folder.EnginePath(u"m.tavra").c_str(), u"en-US"));
    tavra::Scene *scene = movie->GetActiveScene();
    ASSERT_NE(scene, nullptr);
    scene->Stop();
    lua_State *L = scene->GetLuaState();
    ASSERT_NE(L, nullptr);

    ASSERT_EQ(RunScript(L, "result = swig_type(_root)"), "");
    EXPECT_EQ(Global(L, "result"), "tavra::Scene *") << "a scene's own script object";

    CountingStage stage;
    tavra::RenderContext context;
    // The reset makes the first call draw, so the count goes to 1; the second call finds no time
    // passed and leaves it there.
    movie->UpdateReset();
    movie->UpdateAndRender(&stage, &context);
    ASSERT_EQ(stage.renders, 1);
    movie->UpdateAndRender(&stage, &context);
    EXPECT_EQ(stage.renders, 1) << "not due";

    // The handle does not own the movie, which the intrusive_ptr keeps alive.
    lodrin::SwigScriptObject{tavra::Movie::s_pvSwigType, movie.get(), 0}.SetGlobal(L, u"movie");
    ASSERT_EQ(RunScript(L, "result = swig_type(movie) ; movie:UpdateReset()"), "");
    EXPECT_EQ(Global(L, "result"), "tavra::Movie *");
    movie->UpdateAndRender(&stage, &context);
    EXPECT_EQ(stage.renders, 2) << "the script's reset forces the next frame";
}

} // namespace
