// Heap blocks taken while a list is scrolled one way through many entries, in
// both layouts: once the rows in view have been made, a frame takes no block of
// its own. The sequential layout keeps only a few rows that left the view while
// the list moves; its rows come either from a stock made beforehand here (what is
// counted is what the generator, the layout and the host take) or from an item
// handler that makes each row as it comes, as a page's handler does (its blocks
// are counted too).
#include "tests/support/HeapBlockCounter.h"
#include "tests/support/ScriptRun.h"
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/tavra/lists/MovieFixture.h"

#include "foundation/ILuaEvent.h"
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"
#include "platform/script/Script.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/ScriptProperty.h"
#include "tavra/include/SequentialLayout.h"
#include "tavra/include/TileLayout.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/swig/tavraluabindings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace liststest;

// Items handed out from a stock that was filled before the scroll.
struct Stock {
    std::vector<IListItem *> items;
    ~Stock()
    {
        for (IListItem *item : items)
            delete item;
    }
};

void TakeFromStock(Stock *stock, const int &, out_param<IListItem *> item, out_param<bool> handled)
{
    if (stock->items.empty())
        return;
    item.set(stock->items.back());
    stock->items.pop_back();
    handled.set(true);
}

void MakeItem(void *, const int &, out_param<IListItem *> item, out_param<bool> handled)
{
    item.set(new tavra::ComponentListItem);
    handled.set(true);
}

struct Scroll {
    long blocks = 0;
    int frames = 0;
};

// Runs `frames` frames of a one-way scroll of `step` units each, after `warmUp`
// frames that are not counted; `frame` moves the list and updates it.
template <class Frame>
Scroll CountOneWay(int warmUp, int frames, Frame frame)
{
    for (int i = 0; i < warmUp; ++i)
        frame();
    const long before = heapcount::Blocks();
    for (int i = 0; i < frames; ++i)
        frame();
    return {heapcount::Blocks() - before, frames};
}

TEST(ScrollHeapBlocksTest, AOneWayScrollTakesNoBlockPerFrame)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    {
        // The counter sees what the engine's code takes.
        const long before = heapcount::Blocks();
        void *taken = ::operator new(16); // a call, which is never left out as an expression may be
        const long after = heapcount::Blocks();
        ::operator delete(taken);
        ASSERT_GT(after, before) << "the heap block counter saw no block";
    }
    platform::clock::SetFake(true);
    constexpr int kEntries = 4000;
    boost::intrusive_ptr<VectorNotify<int>> data = Numbers(kEntries);
    tavra::UpdateContext context;

    struct Case {
        const char *layout;
        float step;
        bool madeByHandler; // sequential rows: made per row, not from the stock
    };
    for (const Case c : {Case{"sequential", 40.0f, false}, Case{"sequential", 13.0f, false}, Case{"sequential", 40.0f, true},
                         Case{"sequential", 13.0f, true}, Case{"tile", 40.0f, false}}) {
        SCOPED_TRACE(c.layout);
        SCOPED_TRACE(c.step);
        SCOPED_TRACE(c.madeByHandler ? "rows made by the item handler" : "rows from the stock");
        FakeHost host;
        Scroll scroll;
        if (std::string(c.layout) == "sequential") {
            Stock stock;
            tavra::SequentialItemGeneratorBase<int> generator(data.get());
            if (c.madeByHandler) {
                generator.ExtendInternalCreateNode.Connect(static_cast<void *>(nullptr), &MakeItem);
            } else {
                for (int i = 0; i < kEntries + 16; ++i)
                    stock.items.push_back(new tavra::ComponentListItem);
                generator.ExtendInternalCreateNode.Connect(&stock, &TakeFromStock);
            }
            generator.Initialize(&host, host.GetPlatform(), host.GetLibrary());
            tavra::SequentialLayout layout;
            layout.SetItemSize({480.0f, 40.0f, 0.0f});
            layout.DisableMomentum();
            layout.Initialize(&generator, &host);
            const int frames = static_cast<int>(40.0f * (kEntries - 40) / c.step);
            scroll = CountOneWay(20, frames - 20, [&] {
                host.RunDispatcher();
                layout.ApplyScrollDelta({0.0f, c.step, 0.0f});
                layout.Update();
                layout.UpdateChildren(context);
            });
            // The scroll went through the list and kept only the view and a few rows
            // it passed, not every one of them until the list is still.
            EXPECT_GT(generator.GetTailIndex() - generator.GetHeadIndex(), 5);
            EXPECT_LT(generator.GetRealizedItemCount(), 60);
            EXPECT_GT(generator.RealizedIndexToCollectionIndex(generator.GetTailIndex()), kEntries - 60);
            layout.Finalize();
            generator.Finalize();
        } else {
            NumberGenerator generator(data.get());
            generator.SetRecycleItems(true);
            generator.Initialize(&host, host.GetPlatform(), host.GetLibrary());
            tavra::TileLayout layout;
            layout.SetItemSize({160.0f, 40.0f, 0.0f});
            layout.DisableMomentum();
            layout.Initialize(&generator, &host);
            const int frames = static_cast<int>(40.0f * (kEntries / 3 - 40) / c.step);
            scroll = CountOneWay(20, frames - 20, [&] {
                host.RunDispatcher();
                layout.ApplyScrollDelta({0.0f, c.step, 0.0f});
                layout.Update();
                layout.UpdateChildren(context);
            });
            // Rows that left were made into new ones: far fewer made than passed.
            EXPECT_LT(generator.made, kEntries / 10);
            layout.Finalize();
            generator.Finalize();
        }
        // Growing the containers as the run lengthens takes a few blocks over the
        // whole scroll; a block for each row that comes in is the fault.
        EXPECT_LT(scroll.blocks, scroll.frames / 50) << scroll.blocks << " blocks over " << scroll.frames << " frames";
    }
    platform::clock::SetFake(false);
}

// The same one-way scroll through list views of a played movie, as a page has
// them: rows are instances of a library character, the views are the movie's
// own and each frame is a whole pass of the movie. Rows that leave the view are
// made into the rows that come in while the list moves, whatever the layout.
class MovieScrollHeapBlocksTest : public ListMovieTest {};

TEST_F(MovieScrollHeapBlocksTest, AOneWayScrollThroughAListViewTakesNoBlockPerFrame)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    constexpr int kEntries = 1500;
    constexpr int kRowHeight = 40;
    struct Case {
        const char *layout;
        float step;
    };
    for (const Case c : {Case{"sequential", 40.0f}, Case{"sequential", 13.0f}, Case{"tile", 40.0f}}) {
        SCOPED_TRACE(c.layout);
        SCOPED_TRACE(c.step);
        boost::intrusive_ptr<VectorNotify<int>> data = Numbers(kEntries);
        int made = 0;
        int rows = kEntries;
        std::function<void()> frame;
        std::function<int()> realized;
        if (std::string(c.layout) == "sequential") {
            auto *generator =
                new tavra::SequentialLibraryGenerator<int>(data.get(), movie.get(), Bstrlib::BString(u"lists"), 1);
            generator->SetRecycleItems(true);
            generator->ItemCreated.Connect(&made, [](int *count, const int &, IListItem *) { ++*count; });
            auto *layout = new tavra::SequentialLayout;
            layout->SetItemSize({480.0f, float(kRowHeight), 0.0f});
            sequential->SetLayout(layout);
            sequential->SetGenerator(generator);
            frame = [this, c] {
                sequential->ApplyScrollDelta({0.0f, c.step, 0.0f});
                platform::clock::AdvanceFake(16'667'000); // 60 frames a second
                Pass();
            };
            realized = [generator] {
                return generator->GetRealizedItemCount();
            };
        } else {
            auto *generator = new tavra::LibraryGenerator<int>(data.get(), movie.get(), Bstrlib::BString(u"lists"), 1);
            generator->SetRecycleItems(true);
            generator->ItemCreated.Connect(&made, [](int *count, const int *, IListItem *) { ++*count; });
            auto *layout = new tavra::TileLayout;
            layout->SetItemSize({160.0f, float(kRowHeight), 0.0f});
            list->SetLayout(layout);
            list->SetGenerator(generator);
            rows = kEntries / 3;
            frame = [this, c] {
                list->ApplyScrollDelta({0.0f, c.step, 0.0f});
                platform::clock::AdvanceFake(16'667'000); // 60 frames a second
                Pass();
            };
            realized = [generator] {
                int count = 0;
                for (int i = 0; i < generator->GetCount(); ++i)
                    count += generator->GetItem(i) ? 1 : 0;
                return count;
            };
        }
        // Stops short of the end, where the list would come to rest.
        const int frames = static_cast<int>(float(kRowHeight) * float(rows - 20) / c.step);
        // Two equal runs after the warm-up: what a container's first growth takes
        // falls in the first; the second, well into the list, takes nothing at all.
        const int half = (frames - 40) / 2;
        const Scroll first = CountOneWay(40, half, frame);
        const Scroll scroll = CountOneWay(0, half, frame);
        // The list went through its rows: every one of them came into the view.
        EXPECT_GT(made, rows - 30);
        // What stays realised is the view and a margin, not every row passed.
        EXPECT_LT(realized(), 60);
        EXPECT_EQ(scroll.blocks, 0) << scroll.blocks << " blocks over " << scroll.frames << " frames";
        EXPECT_LT(first.blocks, first.frames / 10) << first.blocks << " blocks over " << first.frames << " frames";
    }
}

// A row's clip runs its script each time it loads, and a list that reuses its
// rows loads a row again for every entry that comes into view: the script is
// compiled at its first run, not again at each.
TEST(RowScriptHeapBlocksTest, AScriptRunAgainIsNotCompiledAgain)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(luaL_dostring(L, "runs = 0"), 0);
    const tavra::ScriptProperty script(Bstrlib::BString(u"runs = runs + 1"));
    const lodrin::SwigScriptObject none;
    ASSERT_TRUE(script.Run(L, none));
    constexpr int kRuns = 50;
    const long before = heapcount::Blocks();
    for (int i = 0; i < kRuns; ++i)
        ASSERT_TRUE(script.Run(L, none));
    const long blocks = heapcount::Blocks() - before;
    lua_getglobal(L, "runs");
    EXPECT_EQ(lua_tointeger(L, -1), kRuns + 1) << "each run ran the script";
    lua_pop(L, 1);
    EXPECT_EQ(blocks, 0) << blocks << " blocks over " << kRuns << " runs";

    // Run again under other globals, it sees those, as a script compiled anew would.
    lua_newtable(L);
    lua_pushinteger(L, 100);
    lua_setfield(L, -2, "runs");
    lua_replace(L, LUA_GLOBALSINDEX);
    ASSERT_TRUE(script.Run(L, none));
    lua_getfield(L, LUA_GLOBALSINDEX, "runs");
    EXPECT_EQ(lua_tointeger(L, -1), 101);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
    platform::script::Close(L);
}

// A list page's row script traces a line for each row it shows: the line goes
// out to the trace's handlers whole and takes no heap block of its own.
TEST(RowScriptHeapBlocksTest, ATraceLineTakesNoBlock)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    tavra::RegisterLuaBuiltins(L);
    ASSERT_EQ(luaL_dostring(L, "line = 'calls: row missed Ana Moreira | +49 89 5550 3311 | Yesterday 21:04 | Missed'\n"
                               "function row() trace(line) end"),
              0);
    struct Seen {
        int lines = 0;
        bool whole = true;
        void Take(const char16_t *text)
        {
            ++lines;
            whole = whole && std::u16string_view(text) == u"calls: row missed Ana Moreira | +49 89 5550 3311 | "
                                                          u"Yesterday 21:04 | Missed";
        }
    } seen;
    tavra::Debug::OnTrace.Connect(&seen, &Seen::Take);
    const auto row = [L] {
        lua_getglobal(L, "row");
        return lua_pcall(L, 0, 0, 0) == 0;
    };
    ASSERT_TRUE(row());
    constexpr int kRows = 50;
    const long before = heapcount::Blocks();
    for (int i = 0; i < kRows; ++i)
        ASSERT_TRUE(row());
    const long blocks = heapcount::Blocks() - before;
    tavra::Debug::OnTrace.Disconnect(&seen, &Seen::Take);
    EXPECT_EQ(seen.lines, kRows + 1);
    EXPECT_TRUE(seen.whole);
    EXPECT_EQ(blocks, 0) << blocks << " blocks over " << kRows << " lines";
    platform::script::Close(L);
}

// Rows of a clip whose script values a script holds in its table `bars`, and
// whose `load(bar)` gives a row its taps.
using Rows = std::span<tavra::Group *const>;

// Attaches new rows to the clip and keeps in the script's table `bars` what
// `push` pushes for each.
template <class Push>
void AttachRows(lua_State *L, tavra::MovieClip &clip, std::span<tavra::Group *> rows, Push push)
{
    lua_newtable(L);
    for (int i = 0; i < int(rows.size()); ++i) {
        rows[i] = new tavra::Group;
        ASSERT_TRUE(clip.Attach(rows[i]));
        push(rows[i]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "bars");
}

// Runs the script's load(bars[index]); false when it raised an error (left on
// the stack).
bool LoadRow(lua_State *L, int index)
{
    lua_getglobal(L, "load");
    lua_getglobal(L, "bars");
    lua_rawgeti(L, -1, index + 1);
    lua_remove(L, -2);
    return lua_pcall(L, 1, 0, 0) == 0;
}

// One pass over the rows: a reused row leaves the list first (dropping its
// handlers) and comes back, then each row loads.
void PassOverRows(lua_State *L, tavra::MovieClip &clip, Rows rows, bool reused)
{
    for (int i = 0; i < int(rows.size()); ++i) {
        if (reused) {
            ASSERT_TRUE(clip.Detach(rows[i]));
            ASSERT_FALSE(rows[i]->onRelease.HasHandlers());
            ASSERT_TRUE(clip.Attach(rows[i]));
        }
        ASSERT_TRUE(LoadRow(L, i)) << lua_tostring(L, -1);
    }
}

// The heap blocks taken by 50 passes, after one that warms up.
long BlocksOverPasses(lua_State *L, tavra::MovieClip &clip, Rows rows, bool reused)
{
    PassOverRows(L, clip, rows, reused);
    const long before = heapcount::Blocks();
    for (int i = 0; i < 50; ++i)
        PassOverRows(L, clip, rows, reused);
    return heapcount::Blocks() - before;
}

// A tap on each row reaches the script's `taps` count once.
void ExpectEachRowAnswersOnce(lua_State *L, Rows rows)
{
    ASSERT_EQ(luaL_dostring(L, "taps = 0"), 0);
    for (tavra::Group *row : rows) {
        EXPECT_EQ(row->onRelease.HandlerCount(), 1u);
        bool handled = false;
        row->onRelease.invoke(lodrin::SwigScriptObject(), out_param<bool>(&handled));
    }
    lua_getglobal(L, "taps");
    EXPECT_EQ(lua_tointeger(L, -1), lua_Integer(rows.size()));
    lua_pop(L, 1);
}

// A row that a list reuses drops its tap handlers as it leaves, and its script
// connects them again each time the row loads for another entry: connecting
// them again takes no block, nor does connecting a handler that is connected
// already or one removed just before. Every row connects the page's one tap
// function, so that another row holds it while one is reused.
TEST(RowScriptHeapBlocksTest, TapHandlersConnectedAgainTakeNoBlock)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    luaopen_tavra(L);
    ASSERT_EQ(luaL_dostring(L, "taps = 0 ; page = {}\n"
                               "function open(self, sender, handled) taps = taps + 1 end"),
              0);
    const struct {
        const char *load; // what a row's script does when the row loads
        bool reused;      // whether the row left the list before it loaded again
    } cases[] = {
        {"function load(bar) bar:connect(open) end", true},
        {"function load(bar) bar:connect(open, page) end", true},
        {"function load(bar) bar:connect(open, page) end", false},
        {"function load(bar) bar:disconnect(open, page) bar:connect(open, page) end", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.load);
        ASSERT_EQ(luaL_dostring(L, c.load), 0) << lua_tostring(L, -1);
        tavra::MovieClip clip;
        clip.Stop();
        ASSERT_TRUE(clip.OnAttached(tavra::ObjectContext()));
        // The rows' release events, in the script's table `bars` (the script
        // values of nodes are not what is counted here).
        tavra::Group *rows[3];
        AttachRows(L, clip, rows, [L](tavra::Group *row) {
            lodrin::SwigScriptObject{lodrin::detail::ILuaEvent::s_pvSwigType, &row->GetOnRelease(), 0}.Push(L);
        });
        const long blocks = BlocksOverPasses(L, clip, rows, c.reused);
        EXPECT_EQ(blocks, 0) << blocks << " blocks over 50 passes of " << std::size(rows) << " rows";
        ExpectEachRowAnswersOnce(L, rows);
        for (tavra::Group *row : rows) {
            ASSERT_TRUE(clip.Detach(row));
            delete row;
        }
        lua_pushnil(L);
        lua_setglobal(L, "bars");
    }
    EXPECT_EQ(lua_gettop(L), 0);
    platform::script::Close(L);
}

// The bundled pages' list helper gives a reused row its taps again each time the
// row loads: given again, a tap takes no block, still answers once per tap (also
// after the row dropped its handlers on leaving), and a node that is gone is
// refused as a script error.
// Loads the bundled pages' list helper as the global `scroll`, in a state with
// the engine's classes and built-ins and inert stand-ins for the list, its
// layout, the mouse and the keyboard.
void LoadListHelper(lua_State *L)
{
    const char *source = std::getenv("TRELIN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    luaopen_tavra(L);
    tavra::RegisterLuaBuiltins(L);
    // What the helper listens to besides the rows: inert events.
    ASSERT_EQ(luaL_dostring(L, "local inert = {connect = function() end, disconnect = function() end}\n"
                               "Mouse = {onDown = inert, onMove = inert, onUp = inert}\n"
                               "Keyboard = {onKeyDown = inert}\n"
                               "list, layout = {onPress = inert}, {}"),
              0)
        << lua_tostring(L, -1);
    const std::string helper = std::string(source) + "/tools/pages/modules/listscroll.lua";
    ASSERT_EQ(luaL_loadfile(L, helper.c_str()), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "scroll");
}

TEST(RowScriptHeapBlocksTest, TapsGivenAgainByTheListHelperTakeNoBlock)
{
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadListHelper(L));
    ASSERT_EQ(luaL_dostring(L, "taps = 0\n"
                               "function open() taps = taps + 1 end\n"
                               "scroller = scroll.Attach(list, layout, nil)\n"
                               "function load(bar) scroller:OnTap(bar, open) end"),
              0)
        << lua_tostring(L, -1);

    tavra::MovieClip clip;
    clip.Stop();
    ASSERT_TRUE(clip.OnAttached(tavra::ObjectContext()));
    // The rows' nodes as a list walk hands them out: one value per node.
    tavra::Group *rows[3];
    AttachRows(L, clip, rows, [L](tavra::Group *row) {
        row->GetKeptValue().Push(L, row, static_cast<lodrin::swig::TypeInfo *>(tavra::Group::s_pvSwigType));
    });
    const struct {
        const char *what;
        bool reused; // the row left the list (dropping its handlers) before it loaded again
    } cases[] = {{"loaded again in place", false}, {"reused", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const long blocks = BlocksOverPasses(L, clip, rows, c.reused);
        // (A sanitizer build keeps its heap on the sanitizer's allocator: not counted.)
        if (heapcount::Counting()) {
            EXPECT_EQ(blocks, 0) << blocks << " blocks over 50 passes of " << std::size(rows) << " rows";
        }
        ExpectEachRowAnswersOnce(L, rows);
    }

    // A row that is gone: its node's value is refused, not read.
    ASSERT_TRUE(clip.Detach(rows[1]));
    delete rows[1];
    EXPECT_FALSE(LoadRow(L, 1));
    lua_pop(L, 1);
    for (int i : {0, 2}) {
        EXPECT_TRUE(LoadRow(L, i)) << lua_tostring(L, -1);
        ASSERT_TRUE(clip.Detach(rows[i]));
        delete rows[i];
    }
    EXPECT_EQ(lua_gettop(L), 0);
    platform::script::Close(L);
}

// The list helper finds a row's parts by name once: loading the row again, as a
// list that reuses its rows does for each entry, hands out the same nodes and
// takes no block. Each row gets its own nodes, a part deeper in a row is found, a
// part a row lacks is false, and a second table of other names for the same row
// gets its own names only.
TEST(RowScriptHeapBlocksTest, TheListHelperFindsARowsPartsOnce)
{
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadListHelper(L));
    tavra::MovieClip clip;
    clip.Stop();
    ASSERT_TRUE(clip.OnAttached(tavra::ObjectContext()));
    // Row 1 has its parts at the top; row 2 has its time inside a box.
    const auto named = [](const char16_t *name) {
        auto *node = new tavra::Group;
        node->SetInstanceName(Bstrlib::BString(name));
        return node;
    };
    tavra::Group *rows[2];
    for (tavra::Group *&row : rows) {
        row = named(u"Row");
        ASSERT_TRUE(clip.Attach(row));
        ASSERT_TRUE(row->Attach(named(u"Name")));
    }
    ASSERT_TRUE(rows[0]->Attach(named(u"Time")));
    tavra::Group *box = named(u"Box");
    ASSERT_TRUE(rows[1]->Attach(box));
    ASSERT_TRUE(box->Attach(named(u"Time")));
    tavra::SceneGraphObject::PushScriptValue(L, clip.GetScriptObject());
    lua_setglobal(L, "list");
    ASSERT_EQ(luaL_dostring(L, "rows = {list.Nodes[0], list.Nodes[1]}\n"
                               "parts = {Name = false, Time = false, Mark = false}\n"
                               "times = {Time = false}\n"
                               "function load(i) return scroll.FindParts(rows[i], parts) end\n"
                               // What a load found, told by the nodes themselves.
                               "function found(i)\n"
                               "    local row = rows[i]\n"
                               "    local time = i == 1 and row.Nodes[1] or row.Nodes[1].Nodes[0]\n"
                               "    load(i)\n"
                               "    local mine = rawequal(parts.Name, row.Nodes[0]) and rawequal(parts.Time, time)\n"
                               "    local own = scroll.FindParts(row, times)\n"
                               "    local only = rawequal(own.Time, time) and own.Name == nil\n"
                               "    return tostring(mine) .. ' ' .. tostring(parts.Mark) .. ' ' .. tostring(only)\n"
                               "end"),
              0)
        << lua_tostring(L, -1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i : {1, 2}) {
            SCOPED_TRACE(i);
            lua_getglobal(L, "found");
            lua_pushinteger(L, i);
            ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
            EXPECT_STREQ(lua_tostring(L, -1), "true false true");
            lua_pop(L, 1);
        }
    }
    const long before = heapcount::Blocks();
    for (int i = 0; i < 50; ++i) {
        for (int row : {1, 2}) {
            lua_getglobal(L, "load");
            lua_pushinteger(L, row);
            ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
        }
    }
    const long blocks = heapcount::Blocks() - before;
    if (heapcount::Counting()) {
        EXPECT_EQ(blocks, 0) << blocks << " blocks over 50 loads of 2 rows";
    }
    // Let go, the table holds none of them.
    ASSERT_EQ(luaL_dostring(L, "scroll.LetGo(parts)\n"
                               "return tostring(parts.Name) .. ' ' .. tostring(parts.Time)"),
              0);
    EXPECT_STREQ(lua_tostring(L, -1), "false false");
    lua_pop(L, 1);
    for (tavra::Group *row : rows) {
        ASSERT_TRUE(clip.Detach(row));
        delete row;
    }
    EXPECT_EQ(lua_gettop(L), 0);
    platform::script::Close(L);
}

// The list helper follows the pointer's moves only while a finger is down on its
// list: a pointer passing over a still page (a desktop's mouse, sixty moves a
// second) calls no script. A finger's drag still scrolls the list, and the moves
// are let go of when the finger lifts, when the page takes the finger, and when
// the page leaves.
TEST(ListHelperTest, OnlyAFingerDownOnTheListIsFollowed)
{
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadListHelper(L));
    // Stand-ins that keep what is connected to them, and a list that notes its scrolling.
    ASSERT_EQ(luaL_dostring(L, "local function event()\n"
                               "    local e = {handlers = {}}\n"
                               "    function e:connect(f) self.handlers[f] = true end\n"
                               "    function e:disconnect(f) self.handlers[f] = nil end\n"
                               "    function e:fire(...) for f in pairs(self.handlers) do f(...) end end\n"
                               "    function e:count() local n = 0 for _ in pairs(self.handlers) do n = n + 1 end "
                               "return n end\n"
                               "    return e\n"
                               "end\n"
                               "Mouse = {onDown = event(), onMove = event(), onUp = event(), y = 100}\n"
                               "leaving = event()\n"
                               "scrolled = 0\n"
                               "list = {onPress = event()}\n"
                               "function list:ApplyScrollDelta(delta) scrolled = scrolled + delta.y end\n"
                               "function list:ApplyMomentum() end\n"
                               "function list:GetViewport() return {x = 480, y = 400} end\n"
                               "function list:GetGenerator() return nil end\n"
                               "layout = {}\n"
                               "function layout:IsScrolling() return false end\n"
                               "function layout:GetScrollOffset() return {y = 0} end\n"
                               "function layout:GetItemSize() return {x = 480, y = 40} end\n"
                               "function layout:DisableMomentum() end\n"
                               "function layout:EnableMomentum() end\n"
                               "function layout:SetScrollOffset() end\n"
                               "scroller = scroll.Attach(list, layout, leaving)\n"
                               "function followed() return Mouse.onMove:count() end"),
              0)
        << lua_tostring(L, -1);
    // What an expression reads after the actions ran.
    const auto after = [L](const char *actions, const char *expression) {
        const std::string error = testsupport::RunChunk(L, actions);
        return error.empty() ? testsupport::EvalChunk(L, expression) : "error: " + error;
    };
    EXPECT_EQ(after("", "followed()"), "0") << "a pointer over the still list calls the helper";
    // A finger down on the list and dragged up scrolls it; lifted, it is let go of.
    EXPECT_EQ(after("Mouse.onDown:fire() list.onPress:fire()", "followed()"), "1");
    EXPECT_EQ(after("Mouse.y = 60 Mouse.onMove:fire()", "scrolled"), "40");
    EXPECT_EQ(after("Mouse.onUp:fire()", "followed()"), "0");
    // Taken by the page, the finger is let go of too; a second press is followed once.
    EXPECT_EQ(after("list.onPress:fire() list.onPress:fire()", "followed()"), "1");
    EXPECT_EQ(after("scroller:LetGo()", "followed()"), "0");
    // The page leaves while a finger is down: nothing of the helper is left connected.
    EXPECT_EQ(after("list.onPress:fire() leaving:fire()",
                    "followed() .. ' ' .. Mouse.onDown:count() .. ' ' .. Mouse.onUp:count()"),
              "0 0 0");
    platform::script::Close(L);
}

// A reused row's clip runs its script at each load with the row as `this`: the
// row is the same script value each time, the one its list's node list hands
// out, so loading again takes no block for it. A row that is gone is refused
// through that value, not read.
TEST(RowScriptHeapBlocksTest, ARowLoadedAgainIsOneScriptValue)
{
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    luaopen_tavra(L);
    ASSERT_EQ(luaL_dostring(L, "loads = 0\n"
                               "function load(row) loads = loads + 1; first = first or row; last = row end"),
              0)
        << lua_tostring(L, -1);
    tavra::MovieClip clip;
    clip.Stop();
    ASSERT_TRUE(clip.OnAttached(tavra::ObjectContext()));
    auto *row = new tavra::Group;
    row->SetInstanceName(Bstrlib::BString(u"Row"));
    ASSERT_TRUE(clip.Attach(row));
    const tavra::ScriptProperty script(Bstrlib::BString(u"load(this)"));
    ASSERT_TRUE(script.Run(L, row->GetScriptObject()));
    constexpr int kLoads = 50;
    const long before = heapcount::Blocks();
    for (int i = 0; i < kLoads; ++i)
        ASSERT_TRUE(script.Run(L, row->GetScriptObject()));
    const long blocks = heapcount::Blocks() - before;
    if (heapcount::Counting()) {
        EXPECT_EQ(blocks, 0) << blocks << " blocks over " << kLoads << " loads";
    }

    tavra::SceneGraphObject::PushScriptValue(L, clip.GetScriptObject());
    lua_setglobal(L, "list");
    ASSERT_EQ(luaL_dostring(L, "return loads .. ' ' .. tostring(rawequal(first, last)) .. ' ' ..\n"
                               "    tostring(rawequal(list.Nodes[0], first)) .. ' ' .. first.InstanceName"),
              0)
        << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), "51 true true Row");
    lua_pop(L, 1);

    ASSERT_TRUE(clip.Detach(row));
    delete row;
    EXPECT_NE(luaL_dostring(L, "return this.InstanceName"), 0) << "a row that is gone was read";
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
    platform::script::Close(L);
}

} // namespace
