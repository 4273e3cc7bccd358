#include "tavra/include/Debug.h"
#include "tavra/include/FileStream.h"
#include "tavra/include/FontResource.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/TraceCollector.h"

#include "platform/gdi/PrivateFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs in a process of its own under ctest, so no engine call has happened yet.
TEST(EngineLibraryLoad, AHandlerConnectedFirstReceivesTheFirstTraces)
{
    testsupport::TraceCollector traces;
    tavra::FileStream closed;
    char byte;
    EXPECT_EQ(closed.Read(&byte, 1), -1);
    const std::vector<std::u16string> received = traces.Traces();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].starts_with(u"ASSERT FAIL! [DISABLE ASSERTS BEFORE SHIP] - false in "));
}

// The engine library as the host loads it, beside this program in the build tree.
fs::path EngineLibraryFile()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tavra" / "libtavra.so";
}

char g_fontHostPath[4096];

// Registered before the library is loaded, so it runs after the library's objects
// are destroyed at exit: the library cannot be unloaded any earlier (dlclose keeps
// it while it holds unique symbols), and exit is when the host's copy goes too.
void ReportFontAtUnload()
{
    const int uses = platform::gdi::FontResourceUseCount(g_fontHostPath);
    std::fprintf(stderr, uses == 0 ? "font removed at unload\n" : "font still registered: %d\n", uses);
}

void LoadRegisterAndExit(const std::string &fontHost, const std::u16string &fontPath, bool started)
{
    std::snprintf(g_fontHostPath, sizeof g_fontHostPath, "%s", fontHost.c_str());
    std::atexit(&ReportFontAtUnload);
    void *handle = dlopen(EngineLibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        std::_Exit(2);
    if (started) {
        auto start = reinterpret_cast<bool (*)()>(dlsym(handle, "tavraInitialize"));
        if (!start || !start())
            std::_Exit(3);
    }
    // The library's own registry of font files, filled as its font resources fill it.
    auto *cache = static_cast<tavra::FontResourceCache *>(dlsym(handle, "_ZN5tavra12FontResource11m_FontCacheE"));
    if (!cache || cache == &tavra::FontResource::m_FontCache)
        std::_Exit(4);
    Bstrlib::BString face;
    if (!cache->GetFaceName(Bstrlib::BString(fontPath.c_str()), face) ||
        platform::gdi::FontResourceUseCount(fontHost) != 1)
        std::_Exit(5);
    std::exit(0);
}

TEST(EngineLibraryLoadDeathTest, UnloadingRemovesTheFontFilesStillRegistered)
{
    const fs::path library = EngineLibraryFile();
    if (!fs::exists(library))
        GTEST_SKIP() << library << " is not built";
    const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(kFontFile)) << "fonts-dejavu-core is needed";
    testsupport::MovieDocumentFolder folder;
    fs::copy_file(kFontFile, folder.HostPath("face.ttf"));

    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (bool started : {false, true}) {
        EXPECT_EXIT(LoadRegisterAndExit(folder.HostPath("face.ttf"), folder.EnginePath(u"face.ttf"), started),
                    ::testing::ExitedWithCode(0), "font removed at unload")
            << (started ? "after tavraInitialize" : "without tavraInitialize");
    }
    ::testing::FLAGS_gtest_death_test_style = style;
}

// Functions the public headers' templates call must be in the library's interface:
// a host that instantiates such a template links against nothing else.
void FindTemplateHelpersAndExit()
{
    void *handle = dlopen(EngineLibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        std::_Exit(2);
    const char *const helpers[] = {
        "_ZN5tavra18PushScriptVector3FEP9lua_StateRKNS_8Vector3FE", // SequentialItemEvents.h
    };
    for (const char *helper : helpers) {
        if (!dlsym(handle, helper)) {
            std::fprintf(stderr, "missing %s\n", helper);
            std::_Exit(3);
        }
    }
    std::fprintf(stderr, "every helper found\n");
    std::_Exit(0);
}

TEST(EngineLibraryLoadDeathTest, TheLibraryExportsWhatItsHeadersTemplatesCall)
{
    if (!fs::exists(EngineLibraryFile()))
        GTEST_SKIP() << EngineLibraryFile() << " is not built";
    EXPECT_EXIT(FindTemplateHelpersAndExit(), ::testing::ExitedWithCode(0), "every helper found");
}

} // namespace
