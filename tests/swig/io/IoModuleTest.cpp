// "io_svc" from Lua inside a scratch device root: the file operations (and their
// refusal of paths that leave the root), and picture loading and re-encoding on
// task threads, completed on the UI thread.
#include "foundation/LuaStateRecord.h"
#include "tests/services/io/PictureFiles.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs io_svc from Lua against real files in a scratch device root. File operations answer at once
// and are checked both by their return value and on disk. Picture work is started by a script call
// and finishes later, so those tests connect OnComplete first, run the UI dispatcher until the
// handler has stored a result, and only then read the outcome. Each test starts with a fresh state
// and a global named files, and TearDown releases the script's objects while the dispatcher and
// the root still exist.
class IoModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        ASSERT_EQ(s.Require("io_svc"), "");
        ASSERT_EQ(s.Run("files = FileOperation()"), "");
    }
    void TearDown() override
    {
        s.Run("files, loader, resizer = nil, nil, nil");
        s.Collect();
    }

    bool Exists(const std::string &relative) const { return fs::exists(root.Host(relative)); }

    testsupport::ScratchDeviceRoot root;
    TestUiDispatcher ui;
    // Declared before s and so destroyed after it: the Lua state keeps a pointer to this record
    // until it closes.
    lodrin::LuaStateRecord record;
    testsupport::CoreScriptState s;
};

TEST_F(IoModuleTest, FileOperationsWorkOnDevicePaths)
{
    root.Write("Docs/note.txt", std::string(1000, 'n'));
    root.Write("Docs/big.bin", std::string(70000, 'b'));
    root.Write("Docs/old.txt", "old");
    root.Write("Docs/locked.txt", "locked");
    // Being read-only does not protect the file: DelFile is expected to remove it all the same.
    fs::permissions(root.Host("Docs/locked.txt"), fs::perms::owner_read);
    root.Write("Full/keep.txt", "keep");
    fs::create_directories(root.Host("Empty"));

    // The rows run in order on the same files and cannot be shuffled. The first DelFile removes
    // locked.txt, so the second finds nothing; old.txt holds 3 bytes until Move replaces it with
    // the 1000 bytes of note.txt.
    struct Case {
        const char *expression, *expected;
    } cases[] = {
        {"files:FindFile('\\\\Docs\\\\note.txt')", "true"},
        {"files:FindFile('\\\\docs\\\\NOTE.TXT')", "true"},
        // A missing folder is not a missing file.
        {"files:FindFile('\\\\Nowhere\\\\note.txt')", "true"},
        {"files:FindFile('\\\\Docs\\\\missing.txt')", "false"},
        {"files:FileSize('\\\\Docs\\\\note.txt')", "1000"},
        {"files:FileSize('\\\\Docs\\\\big.bin')", "70000"},
        {"files:FileSize('\\\\Docs\\\\missing.txt')", "-1"},
        {"files:DelDir('\\\\Full')", "false"},
        {"files:DelDir('\\\\Empty')", "true"},
        {"files:DelFile('\\\\Docs\\\\locked.txt')", "true"},
        {"files:DelFile('\\\\Docs\\\\locked.txt')", "false"},
        {"files:Move('\\\\Docs\\\\note.txt', '\\\\Docs\\\\old.txt')", "true"},
        {"files:FileSize('\\\\Docs\\\\old.txt')", "1000"},
        {"files:FindFile('\\\\Docs\\\\note.txt')", "false"},
        {"files.FindFile(nil, '\\\\Docs')", "Invalid argument 1"},
    };
    for (const Case &c : cases) {
        // Matching a part of the answer is enough, which leaves room for an error message with
        // more text around it.
        const std::string result = s.Eval(c.expression);
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.expression << " gave " << result;
    }
    // The disk confirms the answers: DelDir took the empty folder and left the one with a file in
    // it.
    EXPECT_FALSE(Exists("Empty"));
    EXPECT_TRUE(Exists("Full/keep.txt"));
    EXPECT_FALSE(Exists("Docs/locked.txt"));
}

TEST_F(IoModuleTest, PathsLeavingTheRootAreRefused)
{
    // A file beside the root, where ".." from its top would lead.
    const fs::path outside = fs::path(root.Path()).parent_path() / (fs::path(root.Path()).filename().string() + "-outside");
    fs::create_directories(outside);
    std::ofstream(outside / "victim.txt") << "precious";
    // Each backslash is escaped once for C++ and once for Lua. For a root folder named r7 the
    // script sees \..\r7-outside\victim.txt.
    const std::string escape = "'\\\\..\\\\" + outside.filename().string() + "\\\\victim.txt'";
    root.Write("Docs/in.txt", "in");

    // A refused path answers just like a missing file: false here, and -1 for the size.
    EXPECT_EQ(s.Eval("files:FindFile(" + escape + ")"), "false");
    EXPECT_EQ(s.Eval("files:FileSize(" + escape + ")"), "-1");
    EXPECT_EQ(s.Eval("files:DelFile(" + escape + ")"), "false");
    // Move is tried in both directions, since either its source or its target could lie outside
    // the root.
    EXPECT_EQ(s.Eval("files:Move('\\\\Docs\\\\in.txt', " + escape + ")"), "false");
    EXPECT_EQ(s.Eval("files:Move(" + escape + ", '\\\\Docs\\\\stolen.txt')"), "false");
    EXPECT_EQ(s.Eval("files:DelDir('\\\\..\\\\" + outside.filename().string() + "')"), "false");
    // Inside the root, ".." that stays inside is fine.
    EXPECT_EQ(s.Eval("files:FindFile('\\\\Docs\\\\..\\\\Docs\\\\in.txt')"), "true");

    // A call could answer false and still have touched something, so the files themselves are
    // checked too.
    EXPECT_TRUE(fs::exists(outside / "victim.txt"));
    EXPECT_TRUE(Exists("Docs/in.txt"));
    EXPECT_FALSE(Exists("Docs/stolen.txt"));
    // This folder lies beside the scratch root, not in it, so the test removes it itself. The
    // checks above are EXPECTs, and a failed one does not skip this line.
    fs::remove_all(outside);
}

TEST_F(IoModuleTest, PicturesLoadOnTaskThreadsAndCompleteWithTheirTask)
{
    root.WriteBytes("Pictures/big.jpg", iotest::Picture(FIF_JPEG, 1024, 768));
    ASSERT_EQ(s.Run(R"(
        loader = AsyncImageLoader()
        done = {}
        loader.OnComplete:connect(function(task, result) done[#done + 1] = tostring(swig_equals(task, loader)) .. ' ' .. result end)
        loader.Priority = TaskPriority_BelowNormal
        begun = loader:BeginLoadFile('\\Pictures\\big.jpg', false, true)
    )"),
              "");
    EXPECT_EQ(s.Eval("begun"), "true");
    EXPECT_EQ(s.Eval("loader:GetPriority()"), "4");
    ASSERT_TRUE(ui.RunUntil([&] { return s.Eval("#done") == "1"; }));
    EXPECT_EQ(s.Eval("done[1]"), "true 1");
    // The 1024x768 picture is halved to 512x384 and placed in a 512x512 image. The texture
    // coordinates therefore cover the full width but only 384/512 = 0.75 of the height.
    EXPECT_EQ(s.Eval("loader.Image:GetWidth() .. 'x' .. loader.Image:GetHeight()"), "512x512");
    EXPECT_EQ(s.Eval("(function() local r = loader.TextureCoords return r:GetX() .. ',' .. r:GetY() .. ',' .. "
                     "r:GetWidth() .. ',' .. r:GetHeight() end)()"),
              "0,0,1,0.75");

    // A missing file completes with 0.
    ASSERT_EQ(s.Run("loader:BeginLoadFile('\\\\Pictures\\\\none.jpg')"), "");
    ASSERT_TRUE(ui.RunUntil([&] { return s.Eval("#done") == "2"; }));
    EXPECT_EQ(s.Eval("done[2]"), "true 0");

    struct Case {
        const char *code, *error;
    } errors[] = {
        {"loader:BeginLoadFile('\\\\Pictures\\\\big.jpg', 1)", "No matching function for overloaded 'AsyncImageLoader_BeginLoadFile'"},
        {"loader:BeginLoadFile()", "No matching function for overloaded 'AsyncImageLoader_BeginLoadFile'"},
        {"loader.Image = nil", "This variable is immutable"},
        {"loader.OnComplete = nil", "This variable is immutable"},
        {"AsyncTask()", ""},
    };
    for (const Case &c : errors) {
        const std::string result = s.Run(c.code);
        // The AsyncTask row expects an empty text, which find matches in any string. This check is
        // what makes that row demand an error.
        EXPECT_NE(result, "") << c.code;
        EXPECT_NE(result.find(c.error), std::string::npos) << c.code << " gave " << result;
    }
}

TEST_F(IoModuleTest, PicturesAreReencodedAtTheAskedSize)
{
    root.WriteBytes("Pictures/photo.png", iotest::Picture(FIF_PNG, 400, 200));
    ASSERT_EQ(s.Run(R"(
        resizer = AsyncImageFactoryLoader()
        resizer.Quality = 80.9
        results = {}
        resizer.OnComplete:connect(function(task, result) results[#results + 1] = result end)
        begun = resizer:ResizeImage('\\Pictures\\photo.png', '\\Pictures\\small.jpg', EncoderType_JPEG, 100.7, 100, true, false)
    )"),
              "");
    // The quality of 80.9 loses its fraction instead of being rounded up to 81.
    EXPECT_EQ(s.Eval("tostring(begun) .. ' ' .. resizer:GetQuality()"), "true 80");
    ASSERT_TRUE(ui.RunUntil([&] { return s.Eval("#results") == "1"; }));
    // A result of 1 means success; the loader test above gets 0 for a file that is missing.
    EXPECT_EQ(s.Eval("results[1]"), "1");
    EXPECT_EQ(s.Eval("FileOperation():FindFile('\\\\Pictures\\\\small.jpg')"), "true");
    const std::vector<std::uint8_t> written = [&] {
        std::ifstream in(root.Host("Pictures/small.jpg"), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    // This must stop the test, because indexing into an empty vector below would be undefined.
    ASSERT_GT(written.size(), 3u);
    // JPEG data starts with the bytes FF D8, so the PNG source was really encoded anew and not
    // just copied under another name.
    EXPECT_EQ(written[0], 0xFF);
    EXPECT_EQ(written[1], 0xD8);
}

} // namespace
