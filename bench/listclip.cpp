// Drawing a long list whose rows are all realised (virtualisation off, or a list
// still moving with its clean-up held off): a frame of the movie's loop, update and
// render finished on the GPU (Mesa's llvmpipe under xvfb-run, or the surfaceless
// platform). With the cut, the list's area is 400 x 300 and only the rows that meet
// it reach GL, cut at its edge; the reference is the same list with no area (a
// height of 0), which draws every row as lists did before the cut. Each row is a
// bar, an icon and a line of text.
#include "bench/BenchGlContext.h"
#include "platform/clock/Clock.h"
#include "platform/fs/DeviceRoot.h"
#include "tavra/include/Color.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/ListView.h"
#include "tavra/include/Movie.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tavra/include/Size.h"
#include "tavra/include/Stage.h"
#include "tavra/include/TileLayout.h"
#include "tavra/include/VectorNotify.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentWriter.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using lodrin::fixed;
using testsupport::Children;
using testsupport::MovieDocumentNode;
using testsupport::Object;
using testsupport::Property;

// The GL surface, the movie's dimensions and the render context's surface rectangle all take this
// size, so they have to change together.
constexpr int kWidth = 480;
constexpr int kHeight = 640;
// The layout's row pitch. The bar is drawn 2 units shorter, 38 of 40, which leaves a gap between
// rows.
constexpr int kRowHeight = 40;

tavra::Vector3 Units(int x, int y) { return tavra::Vector3(fixed::FromInt(x), fixed::FromInt(y), fixed()); }
tavra::Size Extent(int w, int h) { return tavra::Size(fixed::FromInt(w), fixed::FromInt(h)); }

// A coloured sprite at the top of its row: only x varies, y and z stay 0.
MovieDocumentNode Sprite(const std::u16string &name, int x, int w, int h, tavra::Color color)
{
    MovieDocumentNode sprite = Object(u"GLESSprite2D", name);
    sprite.Child(Property(u"Position", Units(x, 0))).Child(Property(u"Size", Extent(w, h))).Child(Property(u"Color", color));
    return sprite;
}

// Builds the movie from the inside out: the row's parts, the library character that wraps them,
// the list view that refers to it, then camera, scene and movie. listHeight is the only thing that
// differs between the two cases: 300 gives the list an area, 0 gives it none.
MovieDocumentNode Document(int listHeight)
{
    MovieDocumentNode label = Object(u"GLESText", u"label");
    label.Child(Property(u"Position", Units(48, -8)))
        .Child(Property(u"Size", Extent(200, 24)))
        .Child(Property(u"Font Name", std::u16string(u"DejaVu Sans")))
        .Child(Property(u"String", std::u16string(u"A contact's name")));
    MovieDocumentNode row(u"Object");
    row.Child(Property(u"Initial Play State", 0))
        .Child(Children({Sprite(u"bar", 0, 400, kRowHeight - 2, tavra::Color(40, 44, 52, 255)),
                         Sprite(u"icon", 4, 32, 32, tavra::Color(200, 120, 40, 255)), std::move(label)}));
    MovieDocumentNode library(u"Library");
    // The ID 10 and the library name "clip" tie three places together: this character, the view's
    // CharacterReference and the LibraryGenerator in LongList. Change them together.
    library.Child(std::move(MovieDocumentNode(u"Character")
                                .Value(u"Type", std::u16string(u"ComponentClipCharacter"))
                                .Child(Property(u"LibraryID", 10))
                                .Child(Property(u"Name", std::u16string(u"Row")))
                                .Child(std::move(row))));
    MovieDocumentNode view = Object(u"ListView", u"rows");
    view.Child(std::move(
                   MovieDocumentNode(u"CharacterReference").Value(u"LibraryName", std::u16string(u"clip")).Value(u"Value", 10)))
        .Child(Property(u"Position", Units(40, -100)))
        .Child(Property(u"Viewport", Units(400, listHeight)));
    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera")).Child(Children({std::move(view)}));
    MovieDocumentNode movie(u"Movie");
    movie.Child(std::move(MovieDocumentNode(u"LibraryManager").Child(std::move(library))))
        .Child(Property(u"Platform", std::u16string(u"GLESPlatform")))
        .Child(Property(u"Dimensions", Extent(kWidth, kHeight)))
        .Child(std::move(MovieDocumentNode(u"Scene").Child(Children({std::move(camera)}))));
    return movie;
}

// Frames each picture on the current context and waits for the GPU.
class FinishingStage : public tavra::Stage {
public:
    // glClear obeys the scissor test, so a scissor left on by the frame before would keep the
    // clear to that rectangle.
    bool BeginScene(tavra::RenderContext *) override
    {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }
    // GL calls may return before the drawing is done. Waiting here puts the cost of the drawing
    // inside the frame that asked for it.
    bool EndScene() override
    {
        glFinish();
        return true;
    }
};

// The set-up runs once per process and its result is kept, a failure included, so each later run
// gets the same answer without another try.
bool MakeContextCurrent()
{
    static const bool current = [] {
        if (!MakeBenchContextCurrent(kWidth, kHeight, 16))
            return false;
        // Set once for the whole process: blending, textures multiplied by the current colour, and
        // vertex arrays, all on texture unit 0.
        glEnable(GL_BLEND);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_VERTEX_ARRAY);
        return true;
    }();
    return current;
}

// Owns the movie and the process-wide state it runs under: the device root, the fake clock and a
// scratch folder. Only one may exist at a time, since the destructor resets the root and the clock
// for the whole process.
class LongList {
public:
    // An early return still leaves a constructed object, so the destructor undoes the set-up in
    // that case too. The caller has to check Ok() before drawing frames.
    LongList(int rows, bool cut)
    {
        // The process ID keeps benchmarks running side by side out of each other's folder.
        const std::string folder = (std::filesystem::temp_directory_path() /
                                    ("trelin-bench-listclip-" + std::to_string(::getpid())))
                                       .string();
        std::filesystem::create_directories(folder);
        // Has to come before Load, which names the document by its device path, \clip.tavra.
        platform::fs::SetDeviceRoot(folder);
        m_folder = folder;
        testsupport::MovieDocumentWriter::WriteFile(folder + "/clip.tavra",
                                                    testsupport::MovieDocumentWriter::Write(Document(cut ? 300 : 0)));
        // From here on time moves only when Frame advances it, so the frames don't depend on how
        // fast the machine is.
        platform::clock::SetFake(true);
        m_movie = new tavra::Movie;
        m_movie->Initialize(nullptr);
        m_ok = m_movie->Load(u"\\clip.tavra", u"en-US") && m_movie->GetActiveScene();
        tavra::Asset *found = nullptr;
        // If the load failed, the search is skipped and found stays null; the cast below then
        // gives null as well, so one check covers a failed load, a missing node and a node of
        // another type.
        m_ok = m_ok && m_movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"rows"), &found);
        auto *view = dynamic_cast<tavra::ListView *>(found);
        if (!view) {
            m_ok = false;
            return;
        }
        // The generator gets bare pointers to the entries and the movie, so this object holds the
        // references to both.
        m_entries = new VectorNotify<int>;
        for (int i = 0; i < rows; ++i)
            m_entries->push_back(i);
        auto *generator = new tavra::LibraryGenerator<int>(m_entries.get(), m_movie.get(), Bstrlib::BString(u"clip"), 10);
        auto *layout = new tavra::TileLayout;
        layout->SetItemSize({400.0f, float(kRowHeight), 0.0f});
        // Keeps all the rows realised, in or out of the area. With the cut, an area 300 high meets
        // about eight rows of 40 at rest, while the reference draws all 100 or 1000.
        layout->SetDisableVirtualization(true);
        view->SetGenerator(generator);
        view->SetLayout(layout);
        *m_context.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
        m_movie->UpdateReset();
        // Realise, rasterise and settle every row before timing.
        for (int i = 0; i < 4; ++i)
            Frame();
    }
    // The movie goes first, while the entries, the device root and the fake clock it was built on
    // are still in place. The folder is removed last, once nothing is rooted in it.
    ~LongList()
    {
        m_movie.reset();
        platform::clock::SetFake(false);
        platform::fs::SetDeviceRoot({});
        std::filesystem::remove_all(m_folder);
    }

    bool Ok() const { return m_ok; }

    // Advances the clock by the same step each time, so warm-up and timed frames see the same
    // passage of time however long they really take.
    void Frame()
    {
        platform::clock::AdvanceFake(34'000'000);
        m_movie->RequestUpdate();
        m_movie->UpdateAndRender(&m_stage, &m_context);
    }

private:
    std::string m_folder;
    boost::intrusive_ptr<tavra::Movie> m_movie;
    boost::intrusive_ptr<VectorNotify<int>> m_entries;
    FinishingStage m_stage;
    tavra::RenderContext m_context;
    bool m_ok = false;
};

// The context must be current before the list is made, because LongList's constructor already
// draws frames.
void BM_LongListFrame(benchmark::State &state)
{
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int rows = int(state.range(0));
    LongList list(rows, state.range(1) != 0);
    if (!list.Ok()) {
        state.SkipWithError("the list movie did not load");
        return;
    }
    for (auto _ : state)
        list.Frame();
    state.counters["rows"] = rows;
}
// Four runs: 100 and 1000 rows, each without (0) and with (1) the cut. Comparing the row counts
// shows how much of a frame still grows with the length of the list once the cut is on.
BENCHMARK(BM_LongListFrame)
    ->ArgsProduct({{100, 1000}, {0, 1}})
    ->ArgNames({"rows", "cut"})
    ->MinWarmUpTime(0.2)
    ->Unit(benchmark::kMicrosecond);

} // namespace
