// Loading XML movie documents: the same 5,000-node movie as the binary benchmark,
// as marked UTF-16 XML, read from memory and from a file, alone and with a
// loader's walk over every node's values.
#include "bench/DocumentWalk.h"
#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector3.h"
#include "tavra/src/XmlDeserializer.h"
#include "tests/support/TestDeviceRoot.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace benchdocs;

std::u16string Number(long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

std::string MakeMovie()
{
    // 48 bytes of 'Z', as the binary benchmark's script blob.
    const std::u16string script = u"WlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpa";
    std::u16string xml = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<Movie Dimensions=\"31457280, 41943040\">\n";
    for (int s = 0; s < kScenes; ++s) {
        xml += u"  <Scene Name=\"Scene " + std::u16string(1, char16_t(u'A' + s % 26)) + u"\">\n";
        for (int n = 0; n < kNodesPerScene; ++n) {
            xml += u"    <Sprite Name=\"Sprite_item_name\" Position=\"" + Number(long(n) << 16) + u", " +
                   Number(long(s) << 16) + u", 0\" Size=\"6553600, 3276800\" Color=\"255, 255, 255, 255\" "
                   u"Visible=\"True\" Texture_Path=\"Images\\button_background.png\">" +
                   script + u"</Sprite>\n";
        }
        xml += u"  </Scene>\n";
    }
    xml += u"</Movie>\n";
    std::string bytes = "\xff\xfe";
    for (char16_t unit : xml) {
        bytes += char(unit & 0xff);
        bytes += char(unit >> 8);
    }
    return bytes;
}

const std::string &Movie()
{
    static const std::string bytes = MakeMovie();
    return bytes;
}

void BM_XmlLoadFromMemory(benchmark::State &state)
{
    const std::string &bytes = Movie();
    for (auto _ : state) {
        tavra::XmlDeserializer document;
        if (!document.LoadFromMemory(bytes.data(), bytes.size(), u"\\m\\movie.tvx"))
            state.SkipWithError("the document did not load");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    PerNode(state);
}
BENCHMARK(BM_XmlLoadFromMemory);

// The movie as a file of the program's private device root (the tests' own
// helper makes one for the process), opened by its device path as the engine
// opens every file.
class TempFile {
public:
    TempFile()
    {
        const std::string host = testsupport::TestDeviceRoot::Path() + "/bench-movie.tvx";
        std::ofstream(host, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(Movie().data()),
                                                                       std::streamsize(Movie().size()));
        m_host = host;
    }
    ~TempFile() { std::remove(m_host.c_str()); }
    const char16_t *Path() const { return u"\\bench-movie.tvx"; }

private:
    std::string m_host;
};

void BM_XmlLoadFromFile(benchmark::State &state)
{
    TempFile file;
    for (auto _ : state) {
        tavra::XmlDeserializer document;
        if (!document.Load(file.Path()))
            state.SkipWithError("the document did not load");
    }
    PerNode(state);
}
BENCHMARK(BM_XmlLoadFromFile);

void BM_XmlLoadFromFileAndReadEveryNode(benchmark::State &state)
{
    TempFile file;
    for (auto _ : state) {
        tavra::XmlDeserializer document;
        if (!document.Load(file.Path()) || Walk(document, NameHash(u"Texture_Path")) != kNodes)
            state.SkipWithError("the document did not load whole");
    }
    PerNode(state);
}
BENCHMARK(BM_XmlLoadFromFileAndReadEveryNode);

// The walk alone, on a document loaded once.
void BM_XmlReadEveryNode(benchmark::State &state)
{
    tavra::XmlDeserializer document;
    const std::string &bytes = Movie();
    if (!document.LoadFromMemory(bytes.data(), bytes.size(), u"\\m\\movie.tvx") ||
        Walk(document, NameHash(u"Texture_Path")) != kNodes)
        state.SkipWithError("the document did not load whole");
    for (auto _ : state)
        Walk(document, NameHash(u"Texture_Path"));
    PerNode(state);
}
BENCHMARK(BM_XmlReadEveryNode);

} // namespace
