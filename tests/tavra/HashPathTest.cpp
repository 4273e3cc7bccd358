#include "tavra/include/FileStream.h"
#include "tavra/include/HashPaths.h"
#include "tavra/include/NameHash.h"
#include "tavra/src/HashedPath.h"
#include "tavra/src/HostPath.h"
#include "tests/support/MovieDocumentFolder.h"

#include "foundation/FileStream.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

using tavra::HashedPath;

namespace {

// Turns any result but kOk into one marker text, so a table can list names and failures in the
// same column. The buffer is read only after kOk; pass code to learn which failure it was.
std::u16string Hashed(const HashedPath &paths, const char16_t *path, int32_t *code = nullptr)
{
    char16_t out[HashedPath::kMaxPath];
    const int32_t result = paths.MakeHashedPath(out, HashedPath::kMaxPath, path);
    if (code)
        *code = result;
    return result == HashedPath::kOk ? std::u16string(out) : u"<fail>";
}

TEST(HashedPathTag, NullAndOverlongTagsAreRefused)
{
    HashedPath paths;
    EXPECT_FALSE(paths.Enable(nullptr));
    // 250 units is the longest tag taken. A refused tag leaves the object off and still open to a
    // later Enable.
    EXPECT_FALSE(paths.Enable(std::u16string(251, u't').c_str()));
    EXPECT_FALSE(paths.IsEnabled());
    EXPECT_TRUE(paths.Enable(std::u16string(250, u't').c_str()));
    EXPECT_TRUE(paths.IsEnabled());
}

// Enabling again with the stored tag succeeds, so a second initialization is harmless. A different
// tag is refused and the stored one is kept.
TEST(HashedPathTag, TheFirstTagStays)
{
    HashedPath paths;
    ASSERT_TRUE(paths.Enable(u"Trelin"));
    EXPECT_FALSE(paths.Enable(u"Other"));
    EXPECT_TRUE(paths.Enable(u"Trelin"));
    EXPECT_EQ(std::u16string(paths.GetTag()), u"Trelin");
}

TEST(HashedPathName, NamesFilesBelowTheSystemFolderByTheirHash)
{
    HashedPath paths;
    ASSERT_TRUE(paths.Enable(u"Trelin"));
    // The digits are literals, not computed with NameHash, so a change to the hash or to the way
    // paths are folded before hashing breaks these rows.
    const struct {
        const char16_t *path;
        std::u16string expected;
    } cases[] = {
        {u"\\windows\\a.txt", u"\\windows\\78f95277_Trelin"},
        {u"\\Windows\\Qxv\\Movies\\Main.tavra", u"\\windows\\207374a3_Trelin"},
        // Letter case, "." and ".." and doubled or forward separators do not change the name.
        {u"\\WINDOWS\\A.TXT", u"\\windows\\78f95277_Trelin"},
        {u"\\windows\\Qxv\\.\\Movies\\..\\..\\a.txt", u"\\windows\\78f95277_Trelin"},
        {u"\\windows\\qxv//movies\\\\main.tavra\\", u"\\windows\\207374a3_Trelin"},
        // Outside the system folder (by the path as given) nothing is hashed.
        {u"\\Storage Card\\a.txt", u"<fail>"},
        {u"/windows/a.txt", u"<fail>"},
        {u"\\windowsx\\a.txt", u"<fail>"},
        {u"\\windows", u"<fail>"},
        {u"windows\\a.txt", u"<fail>"},
        {u"", u"<fail>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hashed(paths, c.path), c.expected) << platform::text::ToUtf8(c.path);

    // A path outside the system folder gives its own code, distinct from the kInsufficientBuffer
    // of a path or tag that is too long.
    int32_t code = 0;
    Hashed(paths, u"\\Storage Card\\a.txt", &code);
    EXPECT_EQ(code, HashedPath::kUnexpected);
    EXPECT_EQ(Hashed(paths, nullptr), u"<fail>");
}

TEST(HashedPathName, LongPathsAndTagsThatDoNotFitFail)
{
    HashedPath paths;
    ASSERT_TRUE(paths.Enable(u"Trelin"));
    // The 9 units of the prefix and 250 letters make 259, which leaves one unit of 260 for the
    // terminator. One letter more fails, although the hashed name itself would be short.
    const std::u16string fits = u"\\windows\\" + std::u16string(250, u'a');
    const std::u16string tooLong = u"\\windows\\" + std::u16string(251, u'a');
    EXPECT_NE(Hashed(paths, fits.c_str()), u"<fail>");
    int32_t code = 0;
    EXPECT_EQ(Hashed(paths, tooLong.c_str(), &code), u"<fail>");
    EXPECT_EQ(code, HashedPath::kInsufficientBuffer);

    // "\windows\" + 8 digits + "_" leave 241 units for the tag within 260.
    HashedPath longest;
    ASSERT_TRUE(longest.Enable(std::u16string(241, u't').c_str()));
    EXPECT_EQ(Hashed(longest, u"\\windows\\a.txt"), u"\\windows\\78f95277_" + std::u16string(241, u't'));
    HashedPath overflowing;
    // Enable takes this tag, since it is under 250 units. The failure comes when the name is
    // built: 9 + 8 + 1 + 242 is 260, with no room for the terminator.
    ASSERT_TRUE(overflowing.Enable(std::u16string(242, u't').c_str()));
    EXPECT_EQ(Hashed(overflowing, u"\\windows\\a.txt", &code), u"<fail>");
    EXPECT_EQ(code, HashedPath::kInsufficientBuffer);
}

TEST(HashedPathName, SmallBuffersFailWithoutOverrun)
{
    HashedPath paths;
    ASSERT_TRUE(paths.Enable(u"Trelin"));
    // The array is larger than the sizes passed below, so a write past the stated size would
    // replace a '#'. The name needs 24 units and a terminator, more than the 20 offered.
    char16_t out[24];
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(paths.MakeHashedPath(out, 20, u"\\windows\\a.txt"), HashedPath::kInsufficientBuffer);
    EXPECT_TRUE(std::all_of(out + 20, std::end(out), [](char16_t c) { return c == u'#'; }));
    std::fill(std::begin(out), std::end(out), u'#');
    // Here the given path, at 21 units, is also longer than the buffer, not just the hashed name.
    EXPECT_EQ(paths.MakeHashedPath(out, 10, u"\\windows\\abcdefgh.txt"), HashedPath::kInsufficientBuffer);
    EXPECT_TRUE(std::all_of(out + 10, std::end(out), [](char16_t c) { return c == u'#'; }));
}

// Engine paths resolve below a private folder standing for the device.
std::string g_root;

// Passed to Resolve as a plain function, so it can learn the folder only through g_root.
// "\windows\a.txt" becomes g_root + "/windows/a.txt", with letter case kept, and null gives the
// root alone.
std::string ToTestHost(const char16_t *path)
{
    std::string host = platform::text::ToUtf8(path ? std::u16string_view(path) : std::u16string_view());
    std::replace(host.begin(), host.end(), '\\', '/');
    return g_root + host;
}

class HashedPathOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: Write and ToTestHost both build their paths from g_root.
        g_root = folder.HostPath();
        std::filesystem::create_directories(g_root + "/windows/qxv/movies");
        Write("/windows/qxv/movies/main.tavra", "plain");
        Write("/windows/qxv/movies/other.tavra", "other");
        Write("/card/main.tavra", "card");
        ASSERT_TRUE(paths.Enable(u"Trelin"));
    }
    void TearDown() override { g_root.clear(); }

    void Write(const std::string &relative, const std::string &text)
    {
        std::filesystem::create_directories(std::filesystem::path(g_root + relative).parent_path());
        std::ofstream(g_root + relative, std::ios::binary) << text;
    }
    std::string Read(const std::string &host)
    {
        // A file that cannot be opened reads as empty text, which matches none of the expected
        // contents.
        std::ifstream file(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    testsupport::MovieDocumentFolder folder;
    HashedPath paths;
};

TEST_F(HashedPathOpenTest, TheHashedFileWinsWhenItOpens)
{
    Write("/windows/207374a3_Trelin", "hashed");
    // ToTestHost keeps letter case, so on a case-sensitive host the second spelling matches no
    // plain file. It still reads "hashed" because both spellings give the same hashed name.
    const char16_t *spellings[] = {u"\\windows\\qxv\\movies\\main.tavra", u"\\Windows\\QXV\\Movies\\MAIN.tavra"};
    for (const char16_t *path : spellings)
        EXPECT_EQ(Read(paths.Resolve(path, ToTestHost)), "hashed") << platform::text::ToUtf8(path);
    // Another file of the folder has no hashed twin.
    EXPECT_EQ(Read(paths.Resolve(u"\\windows\\qxv\\movies\\other.tavra", ToTestHost)), "other");
}

TEST_F(HashedPathOpenTest, FallsBackToThePathItself)
{
    EXPECT_EQ(Read(paths.Resolve(u"\\windows\\qxv\\movies\\main.tavra", ToTestHost)), "plain");
    // A folder under the hashed name is no file to open.
    std::filesystem::create_directories(g_root + "/windows/207374a3_Trelin");
    EXPECT_EQ(Read(paths.Resolve(u"\\windows\\qxv\\movies\\main.tavra", ToTestHost)), "plain");
    // A path that exists nowhere stays as it is, for the caller's open to fail.
    EXPECT_EQ(paths.Resolve(u"\\windows\\absent.tavra", ToTestHost), g_root + "/windows/absent.tavra");
}

TEST_F(HashedPathOpenTest, PathsOutsideTheSystemFolderAreOpenedDirectly)
{
    // Even a file carrying the name the card path would hash to is not looked at.
    char hex[9];
    // Eight digits and the terminator fill the nine chars; the zero padding keeps a small hash at
    // full width.
    std::snprintf(hex, sizeof hex, "%08x", unsigned(NameHash(u"\\card\\main.tavra")));
    Write("/windows/" + std::string(hex) + "_Trelin", "decoy");
    EXPECT_EQ(Read(paths.Resolve(u"\\card\\main.tavra", ToTestHost)), "card");
}

TEST_F(HashedPathOpenTest, NothingIsHashedWhileOff)
{
    Write("/windows/207374a3_Trelin", "hashed");
    // Never enabled, so the hashed file written above is passed over even though it exists.
    HashedPath off;
    EXPECT_EQ(Read(off.Resolve(u"\\windows\\qxv\\movies\\main.tavra", ToTestHost)), "plain");
}

// The tag set here lasts for the rest of the process, so another test in the same program that
// enabled a different tag first would make this one fail.
TEST(HashPathsEntry, RefusesBadTagsThenKeepsTheFirstOne)
{
    EXPECT_EQ(tavraInitializeHashPaths(nullptr), 0);
    EXPECT_EQ(tavraInitializeHashPaths(std::u16string(251, u'x').c_str()), 0);
    EXPECT_EQ(tavraInitializeHashPaths(u"Trelin"), 1);
    EXPECT_TRUE(HashedPath::Process().IsEnabled());
    EXPECT_EQ(tavraInitializeHashPaths(u"Trelin"), 1);
    EXPECT_EQ(tavraInitializeHashPaths(u"Other"), 0);
    EXPECT_EQ(std::u16string(HashedPath::Process().GetTag()), u"Trelin");

    // Engine opens outside the system folder are unaffected once it is on.
    testsupport::MovieDocumentFolder folder;
    std::ofstream(folder.HostPath("data.bin"), std::ios::binary) << "0123";
    tavra::FileStream stream;
    ASSERT_TRUE(stream.Open(folder.EnginePath(u"data.bin").c_str(), 0));
    EXPECT_EQ(stream.GetSize(), 4);
    // With neither a hashed nor a plain file there, the result is the plain path under the device
    // root.
    EXPECT_EQ(tavra::HostPath(u"\\windows\\absent-file"), platform::fs::DeviceRoot() + "/windows/absent-file");
}

// Once on, the lookup serves every open of the process under the device root:
// the engine's stream, the shell's and the platform's own file.
TEST(HashPathsEntry, EveryStreamOpensTheHashedFileUnderTheDeviceRoot)
{
    // Returns 1 whether this is the first call or a repeat of the same tag, so the test does not
    // depend on the one above having run.
    ASSERT_EQ(tavraInitializeHashPaths(u"Trelin"), 1);
    const std::filesystem::path windows = std::filesystem::path(platform::fs::DeviceRoot()) / "Windows";
    std::filesystem::create_directories(windows / "Qxv" / "Movies");
    std::ofstream(windows / "Qxv" / "Movies" / "Main.tavra", std::ios::binary) << "plain";
    std::ofstream(windows / "207374a3_Trelin", std::ios::binary) << "hashed";
    std::ofstream(windows / "Qxv" / "Movies" / "Other.tavra", std::ios::binary) << "other";

    // Generic because the two stream classes are unrelated types here; both offer GetSize and
    // Read. The platform's File is read by hand below.
    auto readAll = [](auto &stream) {
        std::string text(size_t(stream.GetSize()), '\0');
        stream.Read(text.data(), int(text.size()));
        return text;
    };
    for (const char16_t *path : {u"\\windows\\qxv\\movies\\main.tavra", u"\\WINDOWS\\Qxv\\MOVIES\\Main.Tavra"}) {
        tavra::FileStream engine;
        ASSERT_TRUE(engine.Open(path, 0));
        EXPECT_EQ(readAll(engine), "hashed");
        lodrin::FileStream shell;
        ASSERT_TRUE(shell.Open(path, 0));
        EXPECT_EQ(readAll(shell), "hashed");
        platform::fs::File file;
        ASSERT_TRUE(file.Open(path, platform::fs::File::Mode::Read));
        std::string text(6, '\0');
        EXPECT_EQ(file.Read(text.data(), 6), 6);
        EXPECT_EQ(text, "hashed");
    }
    // A file without a hashed twin opens as itself, in any case.
    tavra::FileStream other;
    ASSERT_TRUE(other.Open(u"\\windows\\QXV\\movies\\OTHER.tavra", 0));
    EXPECT_EQ(readAll(other), "other");
    // The device root is shared by the process, so a hashed file left behind could answer opens
    // made by later tests.
    std::filesystem::remove_all(windows);
}

} // namespace
