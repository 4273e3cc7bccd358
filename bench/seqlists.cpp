// Sequential lists: frame cost of scrolling a grouped list of 100,000 entries
// against the same list of 100 (virtualisation makes them equal), heap blocks
// taken per frame (also through a list view in a played and drawn movie, as a
// page has it), the longest clean-up slice, and a script call on a generator
// against a bare C function.
#include "bench/BenchGlContext.h"
#include "bench/BenchHost.h"
#include "bench/HeapBlocks.h"
#include "foundation/OutParam.h"
#include "foundation/SwigRuntime.h"
#include "platform/clock/Clock.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/script/Script.h"
#include "tavra/include/Color.h"
#include "tavra/include/Component.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/GLESText.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/ListView.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Platform.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tavra/include/SequentialLayout.h"
#include "tavra/include/SequentialListView.h"
#include "tavra/include/Size.h"
#include "tavra/include/Stage.h"
#include "tavra/include/TileLayout.h"
#include "tavra/include/VectorNotify.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentWriter.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavra::IListItem;
using tavra::Vector3F;

long g_itemBlocks = 0;
void MakeItem(void *, const int &, out_param<IListItem *> item, out_param<bool> handled)
{
    const long before = benchheap::Blocks();
    item.set(new tavra::ComponentListItem);
    g_itemBlocks += benchheap::Blocks() - before;
    handled.set(true);
}
bool Headers(void *, out_param<bool> handled)
{
    handled.set(true);
    return true;
}
// A group of ten entries under each header.
int Tens(void *, const int &value, const int &previous) { return value / 10 != previous / 10; }

// A grouped list of `count` entries on a sequential layout: 40 units per item,
// 20 per header, a viewport of 600.
struct List {
    explicit List(int count) : data(new VectorNotify<int>), library(new tavra::Library)
    {
        for (int i = 0; i < count; ++i)
            data->push_back(i);
        generator = std::make_unique<tavra::SequentialItemGeneratorBase<int>>(data.get());
        generator->ExtendInternalCreateNode.Connect(static_cast<void *>(nullptr), &MakeItem);
        generator->ExtendInternalCreateHeader.Connect(static_cast<void *>(nullptr), &MakeItem);
        generator->ExtendCanCreateHeaders.Connect(static_cast<void *>(nullptr), &Headers);
        generator->ScriptGroupFunction.Connect(static_cast<void *>(nullptr), &Tens);
        generator->SetRecycleItems(true);
        generator->SetRecycleHeaders(true);
        generator->Initialize(&host, &platform, library.get());
        layout.SetItemSize(Vector3F(480.0f, 40.0f, 0.0f));
        layout.SetHeaderSize(Vector3F(480.0f, 20.0f, 0.0f));
        layout.Initialize(generator.get(), &host);
        layout.Update();
    }
    ~List()
    {
        layout.Finalize();
        generator->Reset();
        generator->Finalize();
    }

    // One frame: the finger moves the list, the layout follows, the movie's
    // dispatcher gets its pass.
    void Frame(float delta)
    {
        layout.ApplyScrollDelta(Vector3F(0.0f, delta, 0.0f));
        layout.Update();
        host.dispatcher.ProcessOne();
    }

    boost::intrusive_ptr<VectorNotify<int>> data;
    BenchHost host;
    tavra::Platform platform;
    boost::intrusive_ptr<tavra::Library> library;
    std::unique_ptr<tavra::SequentialItemGeneratorBase<int>> generator;
    tavra::SequentialLayout layout;
};

// Back and forth over 60 items' worth, so both sizes scroll the same distance.
// With the second argument set, clean-up is held off for the whole scroll, so
// the dispatcher sees no slice at all.
void BM_ScrollFrame(benchmark::State &state)
{
    List list(static_cast<int>(state.range(0)));
    if (state.range(1))
        list.generator->HintDelayVirtualization();
    constexpr int kLeg = 300;
    int frame = 0;
    for (int i = 0; i < 2 * kLeg; ++i)  // warm up: every entry of the path realised once
        list.Frame(++frame % (2 * kLeg) < kLeg ? 8.0f : -8.0f);
    const long before = benchheap::Blocks();
    for (auto _ : state)
        list.Frame(++frame % (2 * kLeg) < kLeg ? 8.0f : -8.0f);
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["realized"] = list.generator->GetRealizedItemCount();
    state.SetLabel(std::to_string(state.range(0)) + " entries" + (state.range(1) ? ", clean-up held off" : ""));
    if (state.range(1))
        list.generator->HintEnableVirtualization();
}
BENCHMARK(BM_ScrollFrame)->Args({100, 0})->Args({100000, 0})->Args({100000, 1});

// One way only, as a long fling through a large list: entries keep arriving at
// the tail while those leaving the head wait for the list to be still.
void BM_SteadyScrollAllocations(benchmark::State &state)
{
    List list(100000);
    for (int i = 0; i < 100; ++i)
        list.Frame(8.0f);
    const long before = benchheap::Blocks();
    for (auto _ : state)
        list.Frame(8.0f);
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["pending"] = list.generator->GetRealizedItemCount();
}
BENCHMARK(BM_SteadyScrollAllocations)->Iterations(3000);

// One way through the whole list of 100,000 entries, 400 units (ten rows) a
// frame, as a fast fling goes. The
// blocks that the item handler takes for each new entry are the page's own;
// those the generator, the layout and the host take are the engine's.
void BM_OneWayThroughList(benchmark::State &state)
{
    List list(100000);
    list.Frame(400.0f);
    const long before = benchheap::Blocks();
    const long itemsBefore = g_itemBlocks;
    for (auto _ : state)
        list.Frame(400.0f);
    const double frames = double(state.iterations());
    const double items = double(g_itemBlocks - itemsBefore);
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["item_blocks_per_frame"] = items / frames;
    state.counters["engine_blocks_per_frame"] = (double(benchheap::Blocks() - before) - items) / frames;
    state.counters["last_index"] = list.generator->GetRealizedItemCount();
}
// tools/check-benchmarks only checks that it still measures: a short way there.
BENCHMARK(BM_OneWayThroughList)
    ->Iterations(std::getenv("TRELIN_BENCH_BRIEF") ? 200 : 9500)
    ->Unit(benchmark::kMicrosecond);

// A fling of 30 units per frame into a fresh list of 100,000 entries: frames
// until the list is at rest, and the cost of the whole glide.
void BM_FlingToRest(benchmark::State &state)
{
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<List>(100000);
        state.ResumeTiming();
        list->layout.ApplyMomentum(Vector3F(0.0f, 30.0f, 0.0f));
        int n = 0;
        do {
            list->layout.Update();
            list->host.dispatcher.ProcessOne();
            ++n;
        } while (list->layout.IsScrolling() && n < 10000);
        frames += n;
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["frames_to_rest"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlingToRest)->Unit(benchmark::kMicrosecond)->Iterations(50);

// Clean-up after a long fling: the slices that empty the pending entries, each
// timed on its own. The longest one is the figure that matters (under 20 ms).
void BM_CleanupSlices(benchmark::State &state)
{
    double longest = 0.0;
    double slices = 0.0;
    double removed = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<List>(100000);
        list->generator->SetCleanupIdleDelay(0);
        list->generator->HintDelayVirtualization();
        for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
            list->Frame(8.0f);
        const int before = list->generator->GetRealizedItemCount();
        list->generator->HintEnableVirtualization();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // still for longer than the delay
        state.ResumeTiming();
        for (int pass = 0; pass < 1000 && list->generator->GetHeadIndex() > 0; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            list->host.dispatcher.ProcessOne();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, ms);
            slices += 1;
        }
        state.PauseTiming();
        removed += before - list->generator->GetRealizedItemCount();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["longest_slice_ms"] = longest;
    state.counters["slices"] = benchmark::Counter(slices, benchmark::Counter::kAvgIterations);
    state.counters["entries_removed"] = benchmark::Counter(removed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CleanupSlices)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- through a list view in a movie ----

using testsupport::Children;
using testsupport::MovieDocumentNode;
using testsupport::Object;
using testsupport::Property;

constexpr int kMovieWidth = 480;
constexpr int kMovieHeight = 640;
constexpr int kRowUnits = 40;

tavra::Vector3 Units(int x, int y)
{
    return tavra::Vector3(lodrin::fixed::FromInt(x), lodrin::fixed::FromInt(y), lodrin::fixed());
}
tavra::Size Extent(int w, int h)
{
    return tavra::Size(lodrin::fixed::FromInt(w), lodrin::fixed::FromInt(h));
}

MovieDocumentNode Sprite(const std::u16string &name, int x, int w, int h, tavra::Color color)
{
    MovieDocumentNode sprite = Object(u"GLESSprite2D", name);
    sprite.Child(Property(u"Position", Units(x, 0)))
        .Child(Property(u"Size", Extent(w, h)))
        .Child(Property(u"Color", color));
    return sprite;
}

// A page's list: a list view of 480 x 600 (sequential, or tiles one to a line
// as the bundled pages have them) whose rows are a bar, an icon and a line of
// text from the movie's library.
MovieDocumentNode ListPage(bool tiles)
{
    MovieDocumentNode label = Object(u"GLESText", u"label");
    label.Child(Property(u"Position", Units(48, -8)))
        .Child(Property(u"Size", Extent(200, 24)))
        .Child(Property(u"Font Name", std::u16string(u"DejaVu Sans")))
        .Child(Property(u"String", std::u16string(u"A contact's name")));
    MovieDocumentNode row(u"Object");
    row.Child(Property(u"Initial Play State", 0))
        .Child(Children({Sprite(u"bar", 0, 480, kRowUnits - 2, tavra::Color(40, 44, 52, 255)),
                         Sprite(u"icon", 4, 32, 32, tavra::Color(200, 120, 40, 255)), std::move(label)}));
    MovieDocumentNode library(u"Library");
    library.Child(std::move(MovieDocumentNode(u"Character")
                                .Value(u"Type", std::u16string(u"ComponentClipCharacter"))
                                .Child(Property(u"LibraryID", 10))
                                .Child(Property(u"Name", std::u16string(u"Row")))
                                .Child(std::move(row))));
    MovieDocumentNode view = Object(tiles ? u"ListView" : u"SequentialListView", u"rows");
    view.Child(std::move(MovieDocumentNode(u"CharacterReference")
                             .Value(u"LibraryName", std::u16string(u"page"))
                             .Value(u"Value", 10)))
        .Child(Property(u"Viewport", Units(kMovieWidth, 600)));
    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera")).Child(Children({std::move(view)}));
    MovieDocumentNode movie(u"Movie");
    movie.Child(std::move(MovieDocumentNode(u"LibraryManager").Child(std::move(library))))
        .Child(Property(u"Platform", std::u16string(u"GLESPlatform")))
        .Child(Property(u"Dimensions", Extent(kMovieWidth, kMovieHeight)))
        .Child(std::move(MovieDocumentNode(u"Scene").Child(Children({std::move(camera)}))));
    return movie;
}

// Draws each picture on the current context and waits for it.
class DrawingStage : public tavra::Stage {
public:
    bool BeginScene(tavra::RenderContext *) override
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }
    bool EndScene() override
    {
        glFinish();
        return true;
    }
};

// What a page's row script does when a row comes: the row shows its entry's
// name and the colour of its kind. The names are the page's data, made before.
struct RowFiller {
    std::vector<Bstrlib::BString> names;
    Bstrlib::BString labelName{u"label"};
    Bstrlib::BString iconName{u"icon"};
    long labelsSet = 0;

    RowFiller()
    {
        static const char16_t *const first[] = {u"Anna", u"Bertil", u"Cecilia", u"David", u"Eva", u"Fredrik", u"Greta"};
        static const char16_t *const last[] = {u"Lund", u"Berg", u"Holm", u"Ek", u"Strand", u"Dahl", u"Nyberg", u"Sjö"};
        for (int i = 0; i < 997; ++i) {
            Bstrlib::BString name(first[i % 7]);
            name += u" ";
            name += last[(i / 7) % 8];
            name += u" ";
            name += Bstrlib::BString::__ASCIIToBString(std::to_string(i + 1).c_str());
            names.push_back(name);
        }
    }
    void Fill(int entry, tavra::IListItem *item)
    {
        auto *component = item ? dynamic_cast<tavra::Component *>(item->GetNode()) : nullptr;
        tavra::MovieClip *row = component ? component->GetComponentClip() : nullptr;
        tavra::Asset *found = nullptr;
        if (row && row->FindFirst(labelName, &found))
            if (auto *label = dynamic_cast<tavra::GLESText *>(found)) {
                label->SetString(names[size_t(entry) % names.size()]);
                ++labelsSet;
            }
        found = nullptr;
        if (row && row->FindFirst(iconName, &found))
            if (auto *icon = dynamic_cast<tavra::GLESSprite2D *>(found))
                icon->SetColor(entry % 3 ? tavra::Color(200, 120, 40, 255) : tavra::Color(60, 160, 90, 255));
    }
};

class MovieList {
public:
    MovieList(int count, bool recycle, bool tiles = false)
    {
        m_folder =
            (std::filesystem::temp_directory_path() / ("trelin-bench-seqlists-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(m_folder);
        platform::fs::SetDeviceRoot(m_folder);
        testsupport::MovieDocumentWriter::WriteFile(m_folder + "/page.tavra",
                                                    testsupport::MovieDocumentWriter::Write(ListPage(tiles)));
        platform::clock::SetFake(true);
        m_movie = new tavra::Movie;
        m_movie->Initialize(nullptr);
        tavra::Asset *found = nullptr;
        m_ok = m_movie->Load(u"\\page.tavra", u"en-US") && m_movie->GetActiveScene() &&
               m_movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"rows"), &found);
        m_entries = new VectorNotify<int>;
        for (int i = 0; i < count; ++i)
            m_entries->push_back(i);
        if (tiles) {
            m_tiles = dynamic_cast<tavra::ListView *>(found);
            if (!m_tiles) {
                m_ok = false;
                return;
            }
            auto *generator =
                new tavra::LibraryGenerator<int>(m_entries.get(), m_movie.get(), Bstrlib::BString(u"page"), 10);
            generator->SetRecycleItems(recycle);
            generator->ItemCreated.Connect(&m_filler, [](RowFiller *filler, const int *entry, tavra::IListItem *item) {
                filler->Fill(entry ? *entry : 0, item);
            });
            m_tileGenerator = generator;
            auto *layout = new tavra::TileLayout;
            layout->SetItemSize({float(kMovieWidth), float(kRowUnits), 0.0f});
            m_tiles->SetLayout(layout);
            m_tiles->SetGenerator(generator);
        } else {
            m_view = dynamic_cast<tavra::SequentialListView *>(found);
            if (!m_view) {
                m_ok = false;
                return;
            }
            auto *generator = new tavra::SequentialLibraryGenerator<int>(m_entries.get(), m_movie.get(),
                                                                         Bstrlib::BString(u"page"), 10);
            generator->SetRecycleItems(recycle);
            generator->ItemCreated.Connect(&m_filler, [](RowFiller *filler, const int &entry, tavra::IListItem *item) {
                filler->Fill(entry, item);
            });
            m_generator = generator;
            auto *layout = new tavra::SequentialLayout;
            layout->SetItemSize({float(kMovieWidth), float(kRowUnits), 0.0f});
            m_view->SetLayout(layout);
            m_view->SetGenerator(generator);
        }
        *m_context.GetSurfaceRect() = tavra::Rect(0, 0, kMovieWidth, kMovieHeight);
        m_movie->UpdateReset();
    }
    ~MovieList()
    {
        m_movie.reset();
        platform::clock::SetFake(false);
        platform::fs::SetDeviceRoot({});
        std::filesystem::remove_all(m_folder);
    }
    MovieList(const MovieList &) = delete;
    MovieList &operator=(const MovieList &) = delete;

    bool Ok() const { return m_ok; }
    long LabelsSet() const { return m_filler.labelsSet; }
    int Realized() const
    {
        if (m_generator)
            return m_generator->GetRealizedItemCount();
        int count = 0;
        for (int i = 0; m_tileGenerator && i < m_tileGenerator->GetCount(); ++i)
            count += m_tileGenerator->GetItem(i) ? 1 : 0;
        return count;
    }

    // A frame at 60 a second: the finger moves the list, the movie updates and draws.
    void Frame(float delta)
    {
        if (m_tiles)
            m_tiles->ApplyScrollDelta({0.0f, delta, 0.0f});
        else
            m_view->ApplyScrollDelta({0.0f, delta, 0.0f});
        platform::clock::AdvanceFake(16'667'000);
        m_movie->UpdateAndRender(&m_stage, &m_context);
    }

private:
    std::string m_folder;
    boost::intrusive_ptr<tavra::Movie> m_movie;
    boost::intrusive_ptr<VectorNotify<int>> m_entries;
    RowFiller m_filler;
    tavra::SequentialListView *m_view = nullptr;
    tavra::ISequentialItemGenerator *m_generator = nullptr;
    tavra::ListView *m_tiles = nullptr;
    tavra::LibraryGenerator<int> *m_tileGenerator = nullptr;
    DrawingStage m_stage;
    tavra::RenderContext m_context;
    bool m_ok = false;
};

// One way through a list view of 100,000 rows at a steady pace (the first
// argument, in units a frame), as a page has it: each frame is a whole pass of
// the movie, drawn, and each row that comes shows its own entry's name and
// colour. The second argument turns recycling of rows on; the third puts the
// rows on tiles, one to a line, instead of the sequential layout.
void BM_ListViewOneWay(benchmark::State &state)
{
    if (!MakeBenchContextCurrent(kMovieWidth, kMovieHeight, 16)) {
        state.SkipWithError("no GL context");
        return;
    }
    MovieList list(100000, state.range(1) != 0, state.range(2) != 0);
    if (!list.Ok()) {
        state.SkipWithError("the list movie did not load");
        return;
    }
    const float step = float(state.range(0));
    for (int i = 0; i < 60; ++i) // rows in view made, text drawn once
        list.Frame(step);
    const long before = benchheap::Blocks();
    const long labelsBefore = list.LabelsSet();
    for (auto _ : state)
        list.Frame(step);
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["realized"] = list.Realized();
    // Rows that came in and were given their entry's name: the scroll went on.
    state.counters["rows_filled_per_frame"] = double(list.LabelsSet() - labelsBefore) / double(state.iterations());
}
// 100,000 rows of 40 units at 40 a frame last 100,000 frames: the runs stay well short of the end.
BENCHMARK(BM_ListViewOneWay)
    ->ArgsProduct({{13, 40}, {1, 0}, {0, 1}})
    ->ArgNames({"step", "recycle", "tiles"})
    ->Iterations(std::getenv("TRELIN_BENCH_BRIEF") ? 200 : 3000)
    ->Unit(benchmark::kMicrosecond);

// The floor of a script call: a C function that reads the userdata itself.
int BareCount(lua_State *L)
{
    auto *value = static_cast<lodrin::swig::Value *>(lua_touserdata(L, 1));
    lua_pushinteger(L, static_cast<tavra::ISequentialItemGenerator *>(value->object)->GetRealizedItemCount());
    return 1;
}

constexpr int kCalls = 1000;

void RunScript(benchmark::State &state, const char *body)
{
    lua_State *L = platform::script::NewState();
    luaopen_tavra(L);
    lua_register(L, "BareCount", &BareCount);
    const std::string code = std::string("data = VectorNotifyint() data:push_back(1) gen = LUASequentialGeneratorint(data)\n"
                                         "local g = gen return function() for i = 1, ") +
                             std::to_string(kCalls) + " do " + body + " end end";
    if (luaL_dostring(L, code.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        platform::script::Close(L);
        return;
    }
    const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    platform::script::Close(L);
}

void BM_ScriptMethodCall(benchmark::State &state) { RunScript(state, "g:GetRealizedItemCount()"); }
BENCHMARK(BM_ScriptMethodCall);

void BM_BareCFunctionCall(benchmark::State &state) { RunScript(state, "BareCount(g)"); }
BENCHMARK(BM_BareCFunctionCall);

} // namespace
