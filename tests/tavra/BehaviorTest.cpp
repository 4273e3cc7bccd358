// Inline asset scripts and behaviour script files: run in the clip's state with
// "this" set, errors traced, the behaviour's onLoad only after a good run.
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"
#include "tests/support/LimitedAllocator.h"
#include "tavra/include/Behavior.h"
#include "tavra/include/Binary.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/ScriptHost.h"
#include "tavra/include/ScriptProperty.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using tavra::Behavior;
using tavra::ScriptProperty;
using testsupport::Blob;

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;
using testsupport::Traced;



// An asset type with a script binding, so the scripts under test can call `this:Name()` and show
// that "this" is the typed asset.
class Door : public tavra::Asset {
public:
    Door() { AddType(u"Door"); }
    Bstrlib::BString Name() const { return u"door"; }
    static inline void *s_pvSwigType = nullptr;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override { return {s_pvSwigType, this, 0}; }
};

lodrin::swig::Module &DoorModule()
{
    // Built on first use, so it is ready when the namespace-scope binding below registers with it.
    static lodrin::swig::Module module("behaviortest");
    return module;
}

const lodrin::swig::ClassBinding<Door> s_door(DoorModule(), {
    .name = "Door",
    .pretty = "Door *",
    .methods = {{"Name", lodrin::swig::Method<&Door::Name>}},
    .attributes = {},
    .bases = {},
    .scriptType = &Door::s_pvSwigType,
});

// Writes the byte order mark ff fe and then each unit with its low byte first, so "A" (0x0041)
// becomes 41 00.
Blob Utf16File(const std::u16string &text)
{
    Blob bytes = {0xff, 0xfe};
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xff));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// Writer callback for `lua_dump`, which may deliver a chunk in several pieces, so each piece is
// appended. Returning 0 tells Lua to go on; any other value would stop the dump.
int AppendDump(lua_State *, const void *data, size_t size, void *out)
{
    auto *bytes = static_cast<Blob *>(out);
    bytes->insert(bytes->end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
    return 0;
}

// Gives each test a fresh script state, a clip and a context that joins them. The traces are
// collected in a global list that is emptied first, so a test sees only its own.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_traces.clear();
        // Connected before the state is created and disconnected after it is closed, so traces
        // from both of those steps are collected too.
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        L = tavra::ScriptHost::CreateState(nullptr, {});
        ASSERT_NE(L, nullptr);
        luaopen_tavra(L);
        DoorModule().Open(L);
        context.clip = &clip;
        context.state = L;
    }
    void TearDown() override
    {
        tavra::ScriptHost::CloseState(L);
        tavra::Debug::OnTrace.Disconnect(&CollectTrace);
    }

    // Returns the value as text, or the error text after "error: ". A value that Lua does not
    // convert to a string shows as its type, such as "<nil>". Booleans are among these, which is
    // why tests wrap them in `tostring`. The stack is left as it was found, so later checks of its
    // height stay meaningful.
    std::string Eval(const char *expression)
    {
        const std::string chunk = std::string("return ") + expression;
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        const char *value = lua_tostring(L, -1);
        std::string out = value ? value : "<" + std::string(luaL_typename(L, -1)) + ">";
        lua_pop(L, 1);
        return out;
    }

    // Loads the source without running it and dumps the resulting function as a precompiled chunk.
    // The function has to stay on top of the stack until the dump is done.
    Blob Compile(const char *source)
    {
        Blob bytes;
        EXPECT_EQ(luaL_loadstring(L, source), 0);
        lua_dump(L, &AppendDump, &bytes);
        lua_pop(L, 1);
        return bytes;
    }

    lua_State *L = nullptr;
    tavra::MovieClip clip;
    tavra::ObjectContext context;
};

using AssetScriptTest = ScriptTest;

TEST_F(AssetScriptTest, InlineSourceAndPrecompiledChunksRunWithThis)
{
    Door door;
    door.OnAttached(context);
    const lodrin::SwigScriptObject self = door.GetScriptObject();

    // `kept` stores the first run's "this" in a global, so it can be compared with the "this" of a
    // later run at the end of the test.
    ScriptProperty source(Bstrlib::BString(u"seen = this:Name() .. ' from source' kept = this"));
    EXPECT_TRUE(source.Run(L, self));
    EXPECT_EQ(Eval("seen"), "door from source");

    ScriptProperty chunk;
    const Blob compiled = Compile("seen = this:Name() .. ' from chunk'");
    ASSERT_TRUE(chunk.SetChunk(compiled.data(), static_cast<uint32_t>(compiled.size())));
    EXPECT_TRUE(chunk.Run(L, self));
    EXPECT_EQ(Eval("seen"), "door from chunk");

    // The chunk wins over the text when both are there.
    ScriptProperty both(Bstrlib::BString(u"seen = 'text'"));
    // The text would set `seen` to "text". To keep this check from passing on the old value alone,
    // the outcome to watch for is that "text" does not appear.
    both.SetChunk(compiled.data(), static_cast<uint32_t>(compiled.size()));
    EXPECT_TRUE(both.Run(L, self));
    EXPECT_EQ(Eval("seen"), "door from chunk");

    // Each run was given the same asset, so the two script values must compare equal. This also
    // shows that "this" stays set after a run.
    EXPECT_EQ(Eval("tostring(swig_equals(kept, this))"), "true");
    // Whatever a run pushes it also removes; a leftover value would raise the stack height here.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(g_traces.empty());
    door.OnDetached();
}

TEST_F(AssetScriptTest, AnAttachedAssetRunsItsInlineScriptBeforeItsLoadEvent)
{
    Door door;
    // The inline script is an ordinary entry of the asset's property list, found by the hash of
    // its name. The cast confirms that it is a `ScriptProperty`.
    auto *script = dynamic_cast<ScriptProperty *>(door.GetPropertyList()->Find(NameHash(u"Script")));
    ASSERT_NE(script, nullptr);
    *script = Bstrlib::BString(u"order = (order or '') .. 'script:' .. this:Name() .. ' '");
    // Both the script and the handler start with `order or ''`, so the wrong order would show as a
    // different string and not as a script error.
    ASSERT_EQ(luaL_dostring(L, "function loaded(asset) order = (order or '') .. 'onLoad' end"), 0);
    lua_getglobal(L, "loaded");
    door.GetOnLoad_Script().connect(lodrin::LuaObjectRef(L, -1));
    lua_pop(L, 1);

    door.OnAttached(context);
    tavra::UpdateContext update;
    door.Update(update); // the clip stands at frame 1, inside the asset's frame window
    EXPECT_EQ(Eval("order"), "script:door onLoad");
    EXPECT_TRUE(g_traces.empty());
    door.OnDetached();
}

TEST_F(AssetScriptTest, EmptyScriptRunsNothingAndLeavesThisAlone)
{
    // A marker value: a run that set "this" before noticing that there is no script would replace
    // it.
    ASSERT_EQ(luaL_dostring(L, "this = 'before'"), 0);
    ScriptProperty empty;
    // Having nothing to run counts as success, whereas a script without a state to run in answers
    // false.
    EXPECT_TRUE(empty.Run(L, {}));
    EXPECT_EQ(Eval("this"), "before");
    EXPECT_FALSE(ScriptProperty(Bstrlib::BString(u"x = 1")).Run(nullptr, {}));
}

TEST_F(AssetScriptTest, CompileAndRunErrorsAreTracedAndAnswerFalse)
{
    ScriptProperty broken(Bstrlib::BString(u"x = = 1"));
    EXPECT_FALSE(broken.Run(L, {}));
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(g_traces.size(), 1u);
    // `rfind` with position 0 is a prefix test, so only the heading, the chunk name and the line
    // are fixed, not Lua's wording of the syntax error.
    EXPECT_EQ(g_traces[0].rfind(u"Lua Compile Error: [string \"x = = 1\"]:1:", 0), 0u);

    g_traces.clear();
    ScriptProperty failing(Bstrlib::BString(u"local t\nreturn t.field"));
    EXPECT_FALSE(failing.Run(L, {}));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(Traced(u"\n**Lua Error****************************\n"));
    EXPECT_TRUE(Traced(u"Error in lua code: [string \"local t...\"]:2: attempt to index local 't' (a nil value)\n"));
    EXPECT_TRUE(Traced(u"Lua stack dump:\n"));
}

TEST_F(AssetScriptTest, RunningOutOfMemoryEndsInBadAllocAfterTheCallReturned)
{
    ScriptProperty hungry(Bstrlib::BString(u"big = string.rep('x', 1000000)"));
    {
        // The string needs 1,000,000 bytes and the limit is 65,536, so the allocation must fail.
        // The inner block ends the limit before the checks below, which need memory of their own.
        testsupport::LimitedAllocator limited(L, 64 * 1024);
        EXPECT_THROW(hungry.Run(L, {}), std::bad_alloc);
    }

    // The exception must leave the Lua stack clean, or the next script would start on top of
    // leftovers. Running out of memory is also not traced as a script error.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_FALSE(Traced(u"**Lua Error**"));
    EXPECT_TRUE(ScriptProperty(Bstrlib::BString(u"after = 'fine'")).Run(L, {}));
    EXPECT_EQ(Eval("after"), "fine");
}

TEST_F(AssetScriptTest, BinaryDocumentsGiveTheChunkAndOtherKindsTheText)
{
    const Blob compiled = Compile("seen = 'loaded chunk'");
    // "Value" is written as binary data here, which is the form in which a binary document carries
    // a precompiled script.
    const Blob document = testsupport::MovieDocumentWriter::Write(
        testsupport::MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"Script")).Value(u"Value", compiled));
    tavra::BinaryDeserializer reader;
    ASSERT_TRUE(reader.LoadFromMemory(document.data(), document.size(), u"\\Movies\\m.tavra"));
    tavra::IDeserializerNode::Ptr node;
    ASSERT_TRUE(reader.GetChild(NameHash(u"Property"), node));

    ScriptProperty script;
    int fired = 0;
    struct Counter {
        int *count;
        void Fired(const Bstrlib::BString &) { ++*count; }
    } counter{&fired};
    script.OnValueChanged.Connect(&counter, &Counter::Fired);
    EXPECT_TRUE(script.Load(*node));
    // Loading a chunk fires the change event once, although no source text was set.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(script.GetChunkSize(), compiled.size());
    EXPECT_TRUE(script.Run(L, {}));
    EXPECT_EQ(Eval("seen"), "loaded chunk");
    // `counter` is declared after `script` and so is destroyed first; the disconnect keeps the
    // event from holding a dangling pointer to it.
    script.OnValueChanged.Disconnect(&counter, &Counter::Fired);

    // A binary node without the value fails the load and keeps the chunk.
    const Blob bare = testsupport::MovieDocumentWriter::Write(testsupport::MovieDocumentNode(u"Property"));
    tavra::BinaryDeserializer bareReader;
    ASSERT_TRUE(bareReader.LoadFromMemory(bare.data(), bare.size(), u"\\Movies\\m.tavra"));
    ASSERT_TRUE(bareReader.GetChild(NameHash(u"Property"), node));
    EXPECT_FALSE(script.Load(*node));
    EXPECT_EQ(script.GetChunkSize(), compiled.size());
}

// An XML-kind node and one of an unknown kind, answering only the "Value" text.
class TextNode : public tavra::IDeserializerNode {
public:
    // Keeps only the pointer, so the text must outlive the node. The tests pass string literals.
    TextNode(int kind, const char16_t *text) : m_kind(kind), m_text(text) {}
    int GetKind() override { return m_kind; }
    uint32_t GetName() override { return NameHash(u"Property"); }
    bool GetValue(uint32_t name, Bstrlib::BString &value) override
    {
        if (name != NameHash(u"Value"))
            return false;
        value = m_text;
        return true;
    }
    // Refusing the binary form means that a load can get its script from this node only through
    // the string overload above.
    bool GetValue(uint32_t, tavra::Binary &) override { return false; }
    bool GetValue(uint32_t, tavra::Vector3 &) override { return false; }
    bool GetValue(uint32_t, tavra::Vector2 &) override { return false; }
    bool GetValue(uint32_t, tavra::RectF &) override { return false; }
    bool GetValue(uint32_t, tavra::Rect &) override { return false; }
    bool GetValue(uint32_t, tavra::Size &) override { return false; }
    bool GetValue(uint32_t, tavra::Color &) override { return false; }
    bool GetValue(uint32_t, int &) override { return false; }
    bool GetValue(uint32_t, bool &) override { return false; }
    bool GetValue(uint32_t, const char16_t *&) override { return false; }
    bool GetChild(uint32_t, Ptr &) override { return false; }
    bool GetChildren(uint32_t, List &) override { return false; }
    bool GetChildren(List &) override { return false; }

private:
    int m_kind;
    const char16_t *m_text;
};

TEST_F(AssetScriptTest, XmlDocumentsGiveTheSourceText)
{
    ScriptProperty script;
    tavra::IDeserializerNode::Ptr xml(new TextNode(tavra::IDeserializerNode::KindXml, u"seen = 'xml text'"));
    EXPECT_TRUE(script.Load(*xml));
    EXPECT_EQ(script.Get(), u"seen = 'xml text'");
    // The source text alone was stored, so a later run compiles it instead of using a chunk.
    EXPECT_EQ(script.GetChunkSize(), 0u);

    // Kind 7 serves as an unknown kind. The load still answers true but keeps the earlier text,
    // even though the node has a "Value" to offer.
    tavra::IDeserializerNode::Ptr other(new TextNode(7, u"seen = 'other'"));
    EXPECT_TRUE(script.Load(*other));
    EXPECT_EQ(script.Get(), u"seen = 'xml text'");
}

// Adds a behaviour, a folder for its script files and a record of its load events to the script
// state of the base fixture.
class BehaviorTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        behavior.onLoad.Connect(this, &BehaviorTest::Loaded);
    }
    void TearDown() override
    {
        // The order matters: the behaviour is detached while the script state is still open, and
        // only then does the base class close that state.
        behavior.onLoad.Disconnect(this, &BehaviorTest::Loaded);
        if (behavior.IsLoaded() || attached)
            behavior.OnDetached();
        ScriptTest::TearDown();
    }

    // Stores the object's address, so a test can check both how often the event fired and for
    // which behaviour.
    void Loaded(lodrin::SwigScriptObject object) { loads.push_back(object.object); }

    // Writes the file under its host path but returns the engine path, which is the form
    // `SetScriptFile` gets. The name is widened char by char and so has to be ASCII.
    std::u16string File(const char *name, const std::u16string &source)
    {
        testsupport::MovieDocumentWriter::WriteFile(folder.HostPath(name), Utf16File(source));
        return folder.EnginePath(std::u16string(name, name + std::char_traits<char>::length(name)));
    }

    void AttachAndUpdate(int frame)
    {
        // Attaches on the first call only, so repeated calls in a test move the frame of one
        // attached behaviour.
        if (!attached)
            attached = behavior.OnAttached(context);
        // The frame has to be set before the update, which compares it with the behaviour's frame
        // window.
        clip.SetCurrentFrame(frame);
        tavra::UpdateContext update;
        behavior.Update(update);
    }

    testsupport::MovieDocumentFolder folder;
    Behavior behavior;
    bool attached = false;
    std::vector<void *> loads;
};

TEST_F(BehaviorTest, IsAnAssetWithAScriptFileProperty)
{
    EXPECT_EQ(std::u16string(behavior.GetTypeName()), u"Behavior");
    EXPECT_TRUE(behavior.TypeOf(u"Behavior"));
    EXPECT_TRUE(behavior.TypeOf(u"Asset"));
    EXPECT_NE(behavior.GetPropertyList()->Find(NameHash(u"Script File")), nullptr);
    EXPECT_EQ(behavior.GetScriptFile().length(), 0);
}

TEST_F(BehaviorTest, ScriptFileRunsWithThisThenOnLoadFires)
{
    behavior.SetScriptFile(File("behave.lua", u"me = this\nkind = swig_type(this)"));
    AttachAndUpdate(1);
    // "this" carries the derived type, not just the asset base, so scripts can reach what belongs
    // to a behaviour.
    EXPECT_EQ(Eval("kind"), "tavra::Behavior *");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], &behavior);
    EXPECT_TRUE(g_traces.empty());
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BehaviorTest, RunsWhenItsFrameWindowOpensNotAtAttach)
{
    behavior.SetInFrame(5);
    // Counts its runs, so an extra run at an earlier frame would show up in the number.
    behavior.SetScriptFile(File("count.lua", u"runs = (runs or 0) + 1"));
    AttachAndUpdate(1);
    AttachAndUpdate(4);
    // The global is still unset, so neither attaching nor the updates at frames 1 and 4, before
    // the window opens at 5, ran the file.
    EXPECT_EQ(Eval("runs"), "<nil>");
    AttachAndUpdate(5);
    EXPECT_EQ(Eval("runs"), "1");
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(BehaviorTest, FailingOrMissingFileIsTracedAndOnLoadDoesNotFire)
{
    // Level 0 keeps Lua from adding a position to the message, so the trace can be compared
    // exactly. `reached` proves that the file ran up to the error and was not rejected as a whole.
    behavior.SetScriptFile(File("fails.lua", u"reached = true\nerror('behaviour broke', 0)"));
    AttachAndUpdate(1);
    EXPECT_EQ(Eval("tostring(reached)"), "true");
    EXPECT_TRUE(Traced(u"Error in lua code: behaviour broke\n"));
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(lua_gettop(L), 0);

    // A separate behaviour that `TearDown` does not know, so the test itself has to disconnect and
    // detach it.
    Behavior missing;
    // Only the path is formed; no file is written there. The trace must quote this path.
    const std::u16string path = folder.EnginePath(u"absent.lua");
    missing.SetScriptFile(Bstrlib::BString(path.c_str()));
    int fired = 0;
    struct Counter {
        int *count;
        void Fired(lodrin::SwigScriptObject) { ++*count; }
    } counter{&fired};
    missing.onLoad.Connect(&counter, &Counter::Fired);
    g_traces.clear();
    missing.OnAttached(context);
    tavra::UpdateContext update;
    clip.SetCurrentFrame(1);
    missing.Update(update);
    EXPECT_TRUE(Traced(u"External Lua file \"" + path + u"\" not found\n"));
    EXPECT_EQ(fired, 0);
    // `counter` goes out of scope before `missing` does, so the handler has to be removed first.
    missing.onLoad.Disconnect(&counter, &Counter::Fired);
    missing.OnDetached();
}

// Having no script file counts as a good run, unlike naming a file that cannot be found, which
// holds the event back.
TEST_F(BehaviorTest, WithoutAScriptFileOnLoadStillFires)
{
    AttachAndUpdate(1);
    EXPECT_EQ(loads.size(), 1u);
}

} // namespace
