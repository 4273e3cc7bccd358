// Loading binary movie documents: a 5,000-node movie read from memory and from a
// file, alone and with a loader's walk over every node's values. Then whole
// movies: the same 5,000 sprites built by tavra::Movie::Load from a binary and
// from an XML document, with the binary/XML ratio read from interleaved rounds of
// one run.
#include "bench/DocumentWalk.h"
#include "bench/InterleavedRounds.h"
#include "bench/MovieLoad.h"
#include "platform/fs/DeviceRoot.h"
#include "tavra/include/ComponentClip.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Scene.h"
#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector3.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieXmlReader.h"
#include "tests/support/TestDeviceRoot.h"

#include <benchmark/benchmark.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using namespace benchdocs;

void U32(Bytes &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Chunk(Bytes &out, uint32_t kind, uint32_t name, const Bytes &payload)
{
    U32(out, kind);
    U32(out, name);
    U32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t w : words)
        U32(out, w);
    return out;
}

Bytes Text(const std::u16string &text)
{
    Bytes out;
    for (char16_t c : text) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    out.insert(out.end(), {0, 0});
    return out;
}

Bytes MakeMovie()
{
    Bytes movie;
    Chunk(movie, 2, NameHash(u"Dimensions"), Words({480u << 16, 640u << 16}));
    for (int s = 0; s < kScenes; ++s) {
        Bytes scene;
        Chunk(scene, 2, NameHash(u"Name"), Text(u"Scene " + std::u16string(1, char16_t(u'A' + s % 26))));
        for (int n = 0; n < kNodesPerScene; ++n) {
            Bytes node;
            Chunk(node, 2, NameHash(u"Name"), Text(u"Sprite_item_name"));
            Chunk(node, 2, NameHash(u"Position"), Words({uint32_t(n) << 16, uint32_t(s) << 16, 0}));
            Chunk(node, 2, NameHash(u"Size"), Words({100u << 16, 50u << 16}));
            Chunk(node, 2, NameHash(u"Color"), Bytes{255, 255, 255, 255});
            Chunk(node, 2, NameHash(u"Visible"), Words({1}));
            Chunk(node, 2, NameHash(u"Texture Path"), Text(u"Images\\button_background.png"));
            Chunk(node, 2, NameHash(u"Script"), Bytes(48, 0x5a));
            Chunk(scene, 1, NameHash(u"Sprite"), node);
        }
        Chunk(movie, 1, NameHash(u"Scene"), scene);
    }
    Bytes file;
    Chunk(file, 1, NameHash(u"Movie"), movie);
    return file;
}

const Bytes &Movie()
{
    static const Bytes bytes = MakeMovie();
    return bytes;
}

void BM_LoadFromMemory(benchmark::State &state)
{
    const Bytes &bytes = Movie();
    for (auto _ : state) {
        tavra::BinaryDeserializer document;
        if (!document.LoadFromMemory(bytes.data(), bytes.size(), u"\\m\\movie.tavra"))
            state.SkipWithError("the document did not load");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    PerNode(state);
}
BENCHMARK(BM_LoadFromMemory);

// The movie as a file of the program's private device root (the tests' own
// helper makes one for the process), opened by its device path as the engine
// opens every file.
class TempFile {
public:
    TempFile()
    {
        const std::string host = testsupport::TestDeviceRoot::Path() + "/bench-movie.tavra";
        std::ofstream(host, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(Movie().data()),
                                                                       std::streamsize(Movie().size()));
        m_host = host;
    }
    ~TempFile() { std::remove(m_host.c_str()); }
    const char16_t *Path() const { return u"\\bench-movie.tavra"; }

private:
    std::string m_host;
};

void BM_LoadFromFile(benchmark::State &state)
{
    TempFile file;
    for (auto _ : state) {
        tavra::BinaryDeserializer document;
        if (!document.Load(file.Path()))
            state.SkipWithError("the document did not load");
    }
    PerNode(state);
}
BENCHMARK(BM_LoadFromFile);

void BM_LoadFromFileAndReadEveryNode(benchmark::State &state)
{
    TempFile file;
    for (auto _ : state) {
        tavra::BinaryDeserializer document;
        if (!document.Load(file.Path()) || Walk(document, NameHash(u"Texture Path")) != kNodes)
            state.SkipWithError("the document did not load whole");
    }
    PerNode(state);
}
BENCHMARK(BM_LoadFromFileAndReadEveryNode);

// The walk alone, on a document loaded once.
void BM_ReadEveryNode(benchmark::State &state)
{
    tavra::BinaryDeserializer document;
    const Bytes &bytes = Movie();
    if (!document.LoadFromMemory(bytes.data(), bytes.size(), u"\\m\\movie.tavra") ||
        Walk(document, NameHash(u"Texture Path")) != kNodes)
        state.SkipWithError("the document did not load whole");
    for (auto _ : state)
        Walk(document, NameHash(u"Texture Path"));
    PerNode(state);
}
BENCHMARK(BM_ReadEveryNode);

// The two ways to get a text value: a copied string, or a pointer into the document.
void BM_TextValue(benchmark::State &state)
{
    const bool copy = state.range(0) != 0;
    tavra::BinaryDeserializer document;
    const Bytes &bytes = Movie();
    tavra::IDeserializerNode::Ptr movie, scene, sprite;
    if (!document.LoadFromMemory(bytes.data(), bytes.size(), u"\\m\\movie.tavra") ||
        !document.GetChild(NameHash(u"Movie"), movie) || !movie->GetChild(NameHash(u"Scene"), scene) ||
        !scene->GetChild(NameHash(u"Sprite"), sprite)) {
        state.SkipWithError("the document did not load whole");
        return;
    }
    for (auto _ : state) {
        if (copy) {
            Bstrlib::BString text;
            sprite->GetValue(NameHash(u"Texture Path"), text);
            benchmark::DoNotOptimize(text);
        } else {
            const char16_t *text = nullptr;
            sprite->GetValue(NameHash(u"Texture Path"), text);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_TextValue)->Arg(1)->Arg(0)->ArgName("copy");

// Whole movies. Both files lie in a private device root; only Movie::Load is
// timed, not the release of the movie.
class MovieFiles {
public:
    MovieFiles()
    {
        char name[] = "/tmp/tavra-bench-movie-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        m_root = name;
        const testsupport::MovieDocumentNode tree = benchmovie::Tree();
        testsupport::MovieDocumentWriter::WriteFile(m_root + "/movie.tavra", testsupport::MovieDocumentWriter::Write(tree));
        std::ofstream(m_root + "/movie.tvx", std::ios::binary) << benchmovie::XmlWriter::Write(tree);
        platform::fs::SetDeviceRoot(m_root);
    }
    ~MovieFiles()
    {
        platform::fs::SetDeviceRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

// A host that wants to see every script state, as the shell does: each scene's
// state is then made during the load.
void SeeState(lua_State *) {}

// One load of the movie at the path: its seconds, or a negative number when the
// movie did not load completely.
double LoadMovie(const char16_t *path, bool host = false)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    boost::intrusive_ptr<tavra::Movie> movie(new tavra::Movie);
    if (host)
        movie->OnConnectExternalLuaBindings.Connect(&SeeState);
    const bool loaded = movie->Load(path, u"en-us");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!loaded || movie->GetScenes()->GetCount() != benchmovie::kScenes)
        return -1;
    for (int s = 0; s < benchmovie::kScenes; ++s) {
        if ((*movie->GetScenes())[s]->GetNodes().size() != size_t(benchmovie::kSpritesPerScene))
            return -1;
    }
    return seconds;
}

constexpr const char16_t *kBinaryMovie = u"\\movie.tavra";
constexpr const char16_t *kXmlMovie = u"\\movie.tvx";

void MovieCounters(benchmark::State &state)
{
    state.counters["per_sprite"] = benchmark::Counter(double(benchmovie::kSprites),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void BM_MovieLoad(benchmark::State &state)
{
    MovieFiles files;
    const char16_t *path = state.range(0) ? kXmlMovie : kBinaryMovie;
    for (auto _ : state) {
        const double seconds = LoadMovie(path, state.range(1) != 0);
        if (seconds < 0) {
            state.SkipWithError("the movie did not load");
            break;
        }
        state.SetIterationTime(seconds);
    }
    MovieCounters(state);
}
BENCHMARK(BM_MovieLoad)
    ->ArgNames({"xml", "host"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The binary/XML ratio as a goal's figure: interleaved rounds of one binary and
// one XML load, the median of the rounds' ratios and the load beside it (see
// InterleavedRounds.h). Only Movie::Load is timed; each movie is released after
// its sample, as a page's movie goes before the next one loads.
bool TimedLoad(const char16_t *path, benchrounds::Sample &sample)
{
    boost::intrusive_ptr<tavra::Movie> movie;
    return benchrounds::Time(
        [&] {
            movie.reset(new tavra::Movie);
            return movie->Load(path, u"en-us") && movie->GetScenes()->GetCount() == benchmovie::kScenes;
        },
        sample);
}

void BM_MovieLoadBinaryOverXml(benchmark::State &state)
{
    MovieFiles files;
    benchrounds::Figure figure;
    for (auto _ : state) {
        figure = benchrounds::Interleave(
            benchrounds::Rounds(21), [](benchrounds::Sample &s) { return TimedLoad(kBinaryMovie, s); },
            [](benchrounds::Sample &s) { return TimedLoad(kXmlMovie, s); });
        if (figure.rounds == 0) {
            state.SkipWithError("the movie did not load");
            break;
        }
        state.SetIterationTime(figure.top + figure.bottom);
    }
    benchrounds::Report(state, "binary/xml movie load", "binary_ms", "xml_ms", 1e3, 1e3, "ms", figure);
}
BENCHMARK(BM_MovieLoadBinaryOverXml)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bundled page movie as shipped (UTF-16 XML, its exact bytes) and the same
// tree in the binary encoding, side by side in a private device root. A page
// loads the movie with Movie::Load and then makes its component from the
// library: `components` is how many of the library's characters get a component
// made, in library order (the first is Home, the start page; -1, all of them,
// builds every node of the movie once).
class PageMovieFiles {
public:
    PageMovieFiles()
    {
        char name[] = "/tmp/tavra-bench-pages-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        m_root = name;
        const std::string shipped = std::string(TRELIN_BENCH_SOURCE_DIR) + "/content/device/Windows/Trelin/pages.tvx";
        std::filesystem::copy_file(shipped, m_root + "/pages.tvx");
        testsupport::MovieDocumentWriter::WriteFile(
            m_root + "/pages.tavra",
            testsupport::MovieDocumentWriter::Write(testsupport::MovieXmlReader::ReadFile(shipped)));
        platform::fs::SetDeviceRoot(m_root);
    }
    ~PageMovieFiles()
    {
        platform::fs::SetDeviceRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

// `components` asking for every character of the library, however many the
// shipped movie defines (a page added to the content adds one).
constexpr int64_t kEveryComponent = -1;

// The page movie at the path loaded into `movie`, with a component of each of the
// first `components` characters of its library in `clips`.
bool LoadPage(const char16_t *path, size_t components, boost::intrusive_ptr<tavra::Movie> &movie,
              std::vector<std::unique_ptr<tavra::ComponentClip>> &clips)
{
    movie.reset(new tavra::Movie);
    if (!movie->Load(path, u"en-us"))
        return false;
    tavra::Library *library = tavra::LibraryManager::Of(movie.get())->GetLibrary(movie.get(), false);
    if (!library || library->GetCharacters().empty())
        return false;
    const size_t count = library->GetCharacters().size();
    for (size_t c = 0; c < components && c < count; ++c) {
        auto *component = dynamic_cast<tavra::ComponentClipCharacter *>(library->GetCharacters()[c].get());
        if (!component)
            return false;
        clips.emplace_back(component->CreateInstance(true, false));
        if (!clips.back() || clips.back()->GetNodes().empty())
            return false;
    }
    return true;
}

constexpr const char16_t *kBinaryPages = u"\\pages.tavra";
constexpr const char16_t *kXmlPages = u"\\pages.tvx";

// One form alone, for profiles: only the load is timed, not the release.
void BM_PageMovieLoad(benchmark::State &state)
{
    PageMovieFiles files;
    const char16_t *path = state.range(0) ? kXmlPages : kBinaryPages;
    for (auto _ : state) {
        boost::intrusive_ptr<tavra::Movie> movie;
        std::vector<std::unique_ptr<tavra::ComponentClip>> clips;
        const auto start = std::chrono::steady_clock::now();
        if (!LoadPage(path, size_t(state.range(1)), movie, clips)) {
            state.SkipWithError("the page movie did not load");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_PageMovieLoad)
    ->ArgNames({"xml", "components"})
    ->Args({0, kEveryComponent})
    ->Args({1, kEveryComponent})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bool TimedPageLoad(const char16_t *path, size_t components, benchrounds::Sample &sample)
{
    boost::intrusive_ptr<tavra::Movie> movie;
    std::vector<std::unique_ptr<tavra::ComponentClip>> clips;
    return benchrounds::Time([&] { return LoadPage(path, components, movie, clips); }, sample);
}

void BM_PageMovieLoadBinaryOverXml(benchmark::State &state)
{
    PageMovieFiles files;
    const size_t components = size_t(state.range(0));
    benchrounds::Figure figure;
    for (auto _ : state) {
        figure = benchrounds::Interleave(
            benchrounds::Rounds(21), [&](benchrounds::Sample &s) { return TimedPageLoad(kBinaryPages, components, s); },
            [&](benchrounds::Sample &s) { return TimedPageLoad(kXmlPages, components, s); });
        if (figure.rounds == 0) {
            state.SkipWithError("the page movie did not load");
            break;
        }
        state.SetIterationTime(figure.top + figure.bottom);
    }
    const std::string what = components == 0   ? "binary/xml page movie load"
                             : components == 1 ? "binary/xml page movie load and Home's component"
                                               : "binary/xml page movie load and every component";
    benchrounds::Report(state, what, "binary_ms", "xml_ms", 1e3, 1e3, "ms", figure);
}
BENCHMARK(BM_PageMovieLoadBinaryOverXml)
    ->ArgName("components")
    ->Arg(0)
    ->Arg(1)
    ->Arg(kEveryComponent)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
