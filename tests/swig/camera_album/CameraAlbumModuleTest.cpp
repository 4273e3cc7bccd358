// The script module "camera_album_svc" from Lua: the album made and collected by
// a script, its one shared thumbnail image, its read-only event, 16-bit whole
// numbers and the errors scripts see; thumbnails, pictures and a video's frames
// asked for off the UI thread reaching script handlers.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/LuaStateRecord.h"
#include "platform/registry/RegistryApi.h"
#include "services/camera_album/QxvCameraAlbum.h"
#include "tests/services/camera_album/AlbumFiles.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

using namespace albumtest;
namespace reg = platform::registry;

// Each test starts from the same files and media list with an album of its own. The dispatcher is
// declared first and so destroyed last, after the script state whose album posts to it.
class CameraAlbumModuleTest : public ::testing::Test {
protected:
    CameraAlbumModuleTest()
    {
        EXPECT_TRUE(ui.IsRegistered());
        // Files left by an earlier test are removed, so the album sees just what is written here.
        std::filesystem::remove_all(platform::fs::HostPath(u"\\My Documents"));
        WriteFile(u"\\My Documents\\My Pictures\\wide.jpg", TwoToneJpeg(64, 32));
        // Stored as 64 x 48 with EXIF orientation 6, a quarter turn, so it has to be shown as 48 x
        // 64.
        WriteFile(u"\\My Documents\\My Pictures\\turned.jpg", TwoToneJpeg(64, 48, 6));
        // Four bytes that are no video: the item is listed and counts as playable, but no frame
        // can be read from it.
        WriteFile(u"\\My Documents\\My Videos\\clip.3gp", {0, 1, 2, 3});
        // A "wmv" line is never listed.
        WriteMediaList({u"\\My Documents\\My Pictures\\wide.jpg:0:0:Photo",
                        u"\\My Documents\\My Pictures\\turned.jpg:0:0:Photo",
                        u"\\My Documents\\My Videos\\clip.wmv:0:0:Video",
                        u"\\My Documents\\My Videos\\clip.3gp:0:0:Video"});
        // The key has to exist before the album is made; a later test announces a changed list by
        // writing a value under it.
        reg::Key key;
        reg::CreateKey(reg::HKEY_LOCAL_MACHINE, Trelin::Services::CameraAlbum::QxvCameraAlbum::kAlbumKey, key);
        reg::CloseKey(key);
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        EXPECT_EQ(s.Require("camera_album_svc"), "");
        EXPECT_EQ(s.Run("album = QxvCameraAlbum()"), "");
    }
    // The state is closed by hand because members are destroyed in reverse order: the record would
    // otherwise go first, while the state still points at it.
    ~CameraAlbumModuleTest() override { s.Close(); }

    std::string Eval(const std::string &expression) { return s.Eval(expression); }

    TestUiDispatcher ui;
    testsupport::CoreScriptState s;
    lodrin::LuaStateRecord record;
};

TEST_F(CameraAlbumModuleTest, ItemsAndTheirOneThumbnailImage)
{
    ASSERT_EQ(Eval("album:Init(0)"), "true");
    // Four lines were written but the wmv one is skipped, so the count is 3 and the 3gp clip has
    // index 2. An index out of range, such as 7, gives the type -1.
    const std::pair<const char *, const char *> cases[] = {
        {"album:GetImageCount()", "3"},
        {"album:GetImageFilePath(1)", "\\My Documents\\My Pictures\\turned.jpg"},
        {"album:GetImageFileType(7)", "-1"},
        {"album:IsItemPlayable(2)", "true"},
        {"album:IsItemPlayable(0)", "false"},
        {"album:EnableScaladoCodec()", "1"},
        {"swig_type(album.OnDBUpdate)", "lodrin::detail::ILuaEvent *"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;

    // Both results are the album's one image: the second call changes the first's picture.
    ASSERT_EQ(s.Run("first = album:GetThumbnailImage(0); firstHeight = first:GetHeight(); "
                    "second = album:GetThumbnailImage(1)"),
              "");
    EXPECT_EQ(Eval("swig_equals(first, second)"), "true");
    EXPECT_EQ(Eval("album:GetActualWidth() .. 'x' .. album:GetActualHeight()"), "48x64") << "EXIF 6 shown upright";
    EXPECT_EQ(Eval("first:GetHeight() == second:GetHeight()"), "true");
    // The height was saved as a number before the second call, since "first" now shows the second
    // picture.
    EXPECT_EQ(Eval("first:GetHeight() ~= firstHeight"), "true");
    // The image lives with the album, not with the script's values.
    EXPECT_EQ(s.Run("first = nil; second = nil; collectgarbage()"), "");
    // The thumbnail is 256 wide although the picture itself is only 64 wide.
    EXPECT_EQ(Eval("album:GetThumbnailImage(0):GetWidth()"), "256");
}

TEST_F(CameraAlbumModuleTest, ScriptErrors)
{
    // A lower bound above the upper one, as in GetRandom(5, 1), is an error. Equal bounds are
    // allowed and leave one possible result.
    const std::pair<const char *, const char *> cases[] = {
        {"album.GetImageCount(nil)", "Invalid argument 1"},
        {"album.Init(album.OnDBUpdate, 0)", "Invalid argument 1"},
        {"album.OnDBUpdate = nil", "This variable is immutable"},
        {"album:GetRandom(5, 1)", "GetRandom"},
    };
    for (const auto &c : cases)
        EXPECT_NE(s.Run(c.first).find(c.second), std::string::npos) << c.first << ": " << s.Run(c.first);
    EXPECT_EQ(Eval("album:GetRandom(3, 3)"), "3");
}

TEST_F(CameraAlbumModuleTest, ListUpdatesReachScriptHandlers)
{
    ASSERT_EQ(Eval("album:Init(0)"), "true");
    ASSERT_EQ(s.Run("album.OnDBUpdate:connect(function(n) updated = n end)"), "");
    // The new list is written before the registry value, because that value is the signal to read
    // the list again.
    WriteMediaList({u"\\My Documents\\My Pictures\\wide.jpg:0:0:Photo"});
    ASSERT_EQ(reg::ERROR_SUCCESS, reg::SetDWORD(reg::HKEY_LOCAL_MACHINE,
                                                Trelin::Services::CameraAlbum::QxvCameraAlbum::kAlbumKey,
                                                u"tickcount", 77));
    // The handler runs from the dispatcher's queue and gets the new number of items, 1; until then
    // "updated" is nil.
    ASSERT_TRUE(ui.RunUntil([&] { return Eval("updated") == "1"; }));
    EXPECT_EQ(Eval("album:GetImageCount()"), "1");
}

TEST_F(CameraAlbumModuleTest, RequestedThumbnailsAndPicturesReachScriptHandlers)
{
    ASSERT_EQ(Eval("album:Init(0)"), "true");
    // The handler reads the image's size at once, because the album has a single image and the
    // next thumbnail replaces its contents. Each entry holds the index, the image's width and the
    // picture's own size.
    ASSERT_EQ(s.Run("ready = {}; album.OnThumbnailReady:connect(function(i) "
                    "local image = album:GetAlbumImage(); "
                    "ready[#ready + 1] = i .. ':' .. image:GetWidth() .. ':' .. album:GetActualWidth() .. 'x' .. "
                    "album:GetActualHeight() end); "
                    "album.OnPictureReady:connect(function(made) "
                    "picture = made .. ':' .. album:GetAlbumImage():GetWidth() .. 'x' .. "
                    "album:GetAlbumImage():GetHeight() end)"),
              "");
    EXPECT_EQ(Eval("album:RequestThumbnail(1)"), "true");
    EXPECT_EQ(Eval("album:RequestThumbnail(0)"), "true");
    // Index 3 is one past the last item, so it is refused at once and no event follows: just two
    // entries are awaited below.
    EXPECT_EQ(Eval("album:RequestThumbnail(3)"), "false");
    EXPECT_EQ(Eval("#ready"), "0") << "nothing is announced before the UI thread takes it";
    ASSERT_TRUE(ui.RunUntil([&] { return Eval("#ready") == "2"; }));
    // Results arrive in the order of the requests, item 1 before item 0.
    EXPECT_EQ(Eval("ready[1]"), "1:256:48x64") << "EXIF 6 shown upright";
    EXPECT_EQ(Eval("ready[2]"), "0:256:64x32");
    // The turned picture, upright, and no larger than itself in 120 x 120.
    EXPECT_EQ(Eval("album:RequestPicture(album:GetImageFilePath(1), 120, 120)"), "true");
    ASSERT_TRUE(ui.RunUntil([&] { return Eval("picture") != "nil"; }));
    EXPECT_EQ(Eval("picture"), "1:48x64");
    // A video that is none: no frame to play.
    ASSERT_EQ(s.Run("album.OnVideoFrameReady:connect(function(n) frame = n end)"), "");
    // True only means that the request was taken. The failure to read a frame comes later, as -1
    // in the event.
    EXPECT_EQ(Eval("album:RequestVideoFrame(album:GetImageFilePath(2), 120, 120, 0)"), "true");
    ASSERT_TRUE(ui.RunUntil([&] { return Eval("frame") != "nil"; }));
    EXPECT_EQ(Eval("frame"), "-1");
    // A negative last argument is refused straight away, unlike the unreadable file above.
    EXPECT_EQ(Eval("album:RequestVideoFrame(album:GetImageFilePath(2), 120, 120, -1)"), "false");
    EXPECT_NE(s.Run("album.OnThumbnailReady = nil").find("This variable is immutable"), std::string::npos);
}

} // namespace
