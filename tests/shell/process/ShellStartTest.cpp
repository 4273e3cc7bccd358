// Starting the shell: a configuration it cannot use ends the start with a clear
// error and a non-zero exit code; the libraries the shell loads before main.
#include "foundation/SharedKeys.h"
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using shelltest::ShellProcess;
using testsupport::Blob;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentWriter;

namespace {

// Each case replaces the configuration with one broken in a single way. Bytes that cannot be read
// as a document give the loading error, while well-formed XML with a missing or unusable value
// gives the deserialization error.
TEST(ShellStartTest, ABadConfigurationEndsTheStartWithAClearError)
{
    // The first two cases share this valid navigation, so that only the missing mark or the
    // missing attribute can fail them.
    const std::u16string page =
        u"<Navigation><PageGroup Name=\"Root\"><Page Name=\"Home\" Order=\"1\" Default=\"true\" "
        u"PackageName=\"Home\"/></PageGroup></Navigation>";
    struct Case {
        const char *what;
        std::string bytes;
        const char *error;
    };
    const Case cases[] = {
        {"no byte-order mark", testsupport::Utf16Le(u"<Application TavraPath=\"Start.tvx\">" + page + u"</Application>", false),
         "Application::Launch could not load the configuration file."},
        {"missing attribute", testsupport::Utf16Le(u"<Application>" + page + u"</Application>", true), "deserialization error"},
        {"order is not a number",
         testsupport::Utf16Le(u"<Application TavraPath=\"Start.tvx\"><Navigation><PageGroup Name=\"Root\"><Page Name=\"Home\" "
               u"Order=\"abc\" PackageName=\"Home\"/></PageGroup></Navigation></Application>",
               true),
         "deserialization error"},
        {"not XML", testsupport::Utf16Le(u"<Application TavraPath=\"Start.tvx\"", true),
         "Application::Launch could not load the configuration file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new shell for each case brings its own device root and log, so an error left by an
        // earlier case cannot satisfy the search below.
        ShellProcess shell;
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        std::filesystem::create_directories(shell.DevicePath("Windows"));
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the shell starts.
        std::ofstream(shell.DevicePath("Windows/trelin.xml"), std::ios::binary | std::ios::trunc) << c.bytes;
        ASSERT_TRUE(shell.Start());
        const int status = shell.Wait();
        EXPECT_NE(status, 0);
        // Wait's time-out value of -1 would pass both the check for non-zero and the one for less
        // than 128, so it needs a check of its own.
        EXPECT_NE(status, -1) << "the shell did not end";
        // An exit code, not a crash: the GL driver was still starting when the start failed.
        EXPECT_LT(status, 128) << "the shell ended on signal " << status - 128;
        EXPECT_NE(shell.Log().find(std::string("Trelin: ") + c.error), std::string::npos) << shell.Log();
    }
}

// The chain works on a temporary node; std::move lets the finished node be moved into the result.
MovieDocumentNode Property(const std::u16string &name, testsupport::MovieDocumentValue value)
{
    return std::move(MovieDocumentNode(u"Property").Value(u"Name", name).Value(u"Value", std::move(value)));
}

// The dock's name is a child Property node, while its type is a value on the node itself.
MovieDocumentNode Dock(const std::u16string &name)
{
    return std::move(MovieDocumentNode(u"Object").Value(u"Type", std::u16string(u"Group")).Child(Property(u"Instance Name", name)));
}

// A binary start movie with the two docks under a 2D camera.
Blob BinaryStartMovie()
{
    // The tree is built from the inside out, because each node is moved into its parent and must
    // be complete by then: the docks go into the camera, the camera into the scene, the scene into
    // the movie.
    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera"));
    camera.Child(std::move(MovieDocumentNode(u"Children").Child(Dock(u"GizmoDock")).Child(Dock(u"ModalDock"))));
    MovieDocumentNode scene(u"Scene");
    scene.Child(Property(u"Instance Name", std::u16string(u"main")));
    scene.Child(std::move(MovieDocumentNode(u"Children").Child(std::move(camera))));
    MovieDocumentNode movie(u"Movie");
    movie.Child(MovieDocumentNode(u"LibraryManager"));
    movie.Child(Property(u"Platform", std::u16string(u"GLESPlatform")));
    // As wide as the desktop and 104 rows lower than its 640. ShellRunTest samples an area of this
    // size from row 52 to row 587.
    movie.Child(Property(u"Dimensions", tavra::Size(lodrin::fixed::FromInt(480), lodrin::fixed::FromInt(536))));
    movie.Child(std::move(scene));
    return MovieDocumentWriter::Write(movie);
}

// Gives each test a fresh shell with the bundled content already copied, so that the tests can
// overwrite files in it before they call Start.
class StartMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
    }
    std::string File(const std::string &name) { return shelltest::DeviceFile(shell.DevicePath(""), "Windows/" + name); }

    ShellProcess shell;
};

// The start movie named in the fixture is itself a binary file here. Exit status 3 is also what a
// failed fallback gives, so the log text tells the two apart.
TEST_F(StartMovieTest, ABinaryStartMovieWhoseStampFailsEndsTheStart)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""), "Start.tavra");
    // Written after the fixture content, so that these bytes are what the shell finds.
    MovieDocumentWriter::WriteFile(File("Start.tavra"), Blob(40, 7));
    ASSERT_TRUE(shell.Start());
    EXPECT_EQ(shell.Wait(), 3);
    EXPECT_NE(shell.Log().find("Trelin: Application::Launch the start movie's stamp does not check"), std::string::npos)
        << shell.Log();
}

// Broken.tvx is not XML, so the shell turns to Broken.tavra beside it. That movie is complete but
// carries no stamp, and the log must show both the refused stamp and the failed start.
TEST_F(StartMovieTest, TheBinaryFallbackIsCheckedLikeTheFirstChoice)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""), "Broken.tvx");
    MovieDocumentWriter::WriteFile(File("Broken.tvx"), Blob{'n', 'o', 't', ' ', 'x', 'm', 'l'});
    MovieDocumentWriter::WriteFile(File("Broken.tavra"), BinaryStartMovie()); // not stamped
    ASSERT_TRUE(shell.Start());
    EXPECT_EQ(shell.Wait(), 3);
    EXPECT_NE(shell.Log().find("the stamp of the binary movie does not check"), std::string::npos) << shell.Log();
    EXPECT_NE(shell.Log().find("Trelin: Application::Launch could not create Trelin.tvx movie"), std::string::npos);
}

// Uses the same two files as the test before, with the stamp as the only difference, so the pair
// shows that the stamp decides.
TEST_F(StartMovieTest, AStampedBinaryFallbackStartsAndDraws)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""), "Broken.tvx");
    MovieDocumentWriter::WriteFile(File("Broken.tvx"), Blob{'n', 'o', 't', ' ', 'x', 'm', 'l'});
    Blob movie = BinaryStartMovie();
    // The stamp is appended to the finished bytes, so it has to come after the movie is built and
    // before the file is written.
    MovieDocumentWriter::AppendStamp(movie, Trelin::SharedKeys::kDefaultStampKey);
    MovieDocumentWriter::WriteFile(File("Broken.tavra"), movie);
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("home page loaded")) << shell.Log();
    EXPECT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, {255, 0, 0})) << shell.Log();
    EXPECT_TRUE(shell.Running());
}

// SDL and FreeImage, with the sixty libraries they pull in, are loaded when the
// first window, sound or picture needs them, not before main: linked again, the
// shell would map and relocate them at every start and look up every later
// library's symbols past them.
TEST(ShellStartTest, NeitherSdlNorTheImageLibraryIsLoadedBeforeMain)
{
    // The dynamic loader lists what it loads for the program, then ends it.
    const std::string command = std::string("LD_TRACE_LOADED_OBJECTS=1 '") + TRELIN_PROGRAM + "' 2>&1";
    // popen runs the command through a shell, so the quotes keep a path with spaces in one piece.
    // Error output is joined in so that a failure message shows what the loader said.
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listed;
    char buffer[4096];
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        listed.append(buffer, read);
    // pclose waits for the command and returns its wait status; 0 means that it exited normally
    // with code 0.
    ASSERT_EQ(pclose(pipe), 0) << listed;
    // An empty list would pass all the checks for absent libraries, so two that must be there are
    // looked for first.
    EXPECT_NE(listed.find("libtavra.so"), std::string::npos) << listed;
    EXPECT_NE(listed.find("libtrelinplatform.so"), std::string::npos) << listed;
    for (const char *library : {"libSDL2", "libfreeimage", "libpulse", "libasound", "libcurl"})
        EXPECT_EQ(listed.find(library), std::string::npos) << library << " is loaded before main:\n" << listed;
}

} // namespace

namespace {

// The bundled home page, with the pictures the start shows, comes up without the
// image library: the engine reads those PNGs itself.
TEST(ShellStartTest, TheHomePageShowsWithoutLoadingTheImageLibrary)
{
    // PrepareDevice is not called, so the shell makes the device root from the bundled content
    // itself.
    ShellProcess shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    // Libraries can be loaded at any time while the page comes up, so the mappings are read only
    // after the navigation is complete.
    ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://home.page")) << shell.Log();
    std::ifstream maps("/proc/" + std::to_string(shell.Pid()) + "/maps");
    ASSERT_TRUE(maps) << "the shell is not running";
    std::string line;
    // Shows that the mappings were really read: without any lines, the check for the image library
    // would pass unseen.
    bool engineMapped = false;
    while (std::getline(maps, line)) {
        engineMapped = engineMapped || line.find("libtavra.so") != std::string::npos;
        EXPECT_EQ(line.find("libfreeimage"), std::string::npos) << line;
    }
    EXPECT_TRUE(engineMapped);
}

} // namespace
