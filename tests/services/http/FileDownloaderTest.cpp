#include "tests/services/http/HttpTestFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/CePath.h"
#include "platform/text/Utf.h"
#include "services/http/HttpFileDownloader.h"
#include "tests/support/DebugCapture.h"

using namespace httptest;
using testsupport::LoopbackHttpServer;

namespace {

struct Completion {
    int count = 0;
    FileDownloadStatus::Value status = FileDownloadStatus::Failed;
    HttpFileDownloader *from = nullptr;

    void Run(HttpFileDownloader *downloader, FileDownloadStatus::Value value, lodrin::LuaObjectRef)
    {
        ++count;
        status = value;
        from = downloader;
    }
};

class FileDownloaderTest : public HttpFixture {
protected:
    // A device file with old contents.
    std::u16string Target(const char16_t *name, const std::string &contents = "old contents")
    {
        std::u16string path = std::u16string(u"\\Temp\\") + name;
        std::filesystem::create_directories(std::filesystem::path(platform::fs::HostPath(u"\\Temp")));
        std::ofstream(platform::fs::HostPath(path), std::ios::binary) << contents;
        return path;
    }

    static std::string Read(const std::u16string &path)
    {
        std::ifstream in(platform::fs::HostPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names in the folder of the device path, and the files of that folder this
    // process holds open (an unnamed file shows as "#<inode> (deleted)").
    static std::vector<std::string> Entries(const std::u16string &folder)
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(platform::fs::HostPath(folder)))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static std::vector<std::string> HeldOpen(const std::u16string &folder)
    {
        const std::string prefix = std::filesystem::canonical(platform::fs::HostPath(folder)).string() + "/";
        std::vector<std::string> held;
        for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (!error && target.rfind(prefix, 0) == 0)
                held.push_back(target);
        }
        return held;
    }

    std::unique_ptr<HttpFileDownloader> Make(const std::string &url, const std::u16string &target, Completion &done)
    {
        auto downloader = std::make_unique<HttpFileDownloader>(Url(url), lodrin::URL(Bstrlib::BString(target)));
        downloader->OnCompletion.Connect(&done, &Completion::Run);
        return downloader;
    }
};

TEST_F(FileDownloaderTest, TheTargetIsReplacedOnlyWhenTheBodyIsWhole)
{
    const std::u16string target = Target(u"whole.bin");
    Completion done;
    auto downloader = Make(server.Url("/gzip/70000"), target, done);
    // Made but not yet done: the old file stays as it was.
    EXPECT_EQ(Read(target), "old contents");
    downloader->StartDownload();
    ASSERT_TRUE(ui.RunUntil([&] { return done.count > 0; }));
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(done.status, FileDownloadStatus::Success);
    EXPECT_EQ(done.from, downloader.get());
    EXPECT_EQ(Read(target), LoopbackHttpServer::Pattern(70000));
    // Nothing of the download is left beside the target.
    std::size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(platform::fs::HostPath(u"\\Temp")))
        files += entry.path().filename().string().rfind("whole.bin", 0) == 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(FileDownloaderTest, FailuresAndUnchangedFilesKeepTheOldTarget)
{
    struct Case {
        std::string path;
        FileDownloadStatus::Value status;
    };
    const Case cases[] = {
        {"/status/500", FileDownloadStatus::Failed},
        {"/status/404", FileDownloadStatus::Failed},
        {"/cut/40000", FileDownloadStatus::Failed},
    };
    for (const Case &c : cases) {
        const std::u16string target = Target(u"kept.bin");
        Completion done;
        auto downloader = Make(server.Url(c.path), target, done);
        downloader->StartDownload();
        ASSERT_TRUE(ui.RunUntil([&] { return done.count > 0; })) << c.path;
        EXPECT_EQ(done.status, c.status) << c.path;
        EXPECT_EQ(done.count, 1) << c.path;
        EXPECT_EQ(Read(target), "old contents") << c.path;
    }
}

TEST_F(FileDownloaderTest, ADownloadThatEndsWithoutItsFileLeavesNothingBesideTheTarget)
{
    // While the downloader lives on after the end: nothing of the body stays on
    // the disk, by name or held open.
    struct Case {
        const char *name;
        std::string path;
        bool stop; // stopped while the body comes, else it runs to its end
    };
    const Case cases[] = {
        {"server error", "/status/500", false},
        {"not found", "/status/404", false},
        {"cut body", "/cut/40000", false},
        {"stopped", "/slow/30000", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(platform::fs::HostPath(u"\\Temp"));
        const std::u16string target = Target(u"ended.bin");
        Completion done;
        auto downloader = Make(server.Url(c.path), target, done);
        downloader->StartDownload();
        if (c.stop) {
            ASSERT_TRUE(
                ui.RunUntil([&] { return client->GetRequestStatus(downloader->GetRequestID()) == Status::Receiving; }));
            downloader->StopDownload();
        } else {
            ASSERT_TRUE(ui.RunUntil([&] { return done.count > 0; }));
            EXPECT_EQ(done.status, FileDownloadStatus::Failed);
        }
        EXPECT_EQ(Entries(u"\\Temp"), std::vector<std::string>{"ended.bin"});
        EXPECT_EQ(HeldOpen(u"\\Temp"), std::vector<std::string>{});
        EXPECT_EQ(Read(target), "old contents");
    }
}

TEST_F(FileDownloaderTest, EachOutcomeWritesItsOneLine)
{
    struct Case {
        std::string path;
        std::u16string target;
        std::u16string line;
    };
    const Case cases[] = {
        {"/raw/100", Target(u"line.bin"), u"HttpDownloadCallback: File Downloaded!\r\n"},
        {"/status/500", Target(u"line.bin"), u"HttpDownloadCallback: Invalid Response\r\n"},
        {"/raw/100", u"\\No Such Folder\\line.bin",
         u"HttpDownloadCallback: File could not be written: \\No Such Folder\\line.bin\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::DebugCapture log;
        Completion done;
        auto downloader = Make(server.Url(c.path), c.target, done);
        downloader->StartDownload();
        ASSERT_TRUE(ui.RunUntil([&] { return done.count > 0; }));
        const std::u16string text = log.Text();
        EXPECT_EQ(log.Count(u"HttpDownloadCallback"), 1u) << platform::text::ToUtf8(text);
        const std::size_t at = text.find(c.line);
        ASSERT_NE(at, std::u16string::npos) << platform::text::ToUtf8(text);
        // No empty line (a lone carriage return) follows it.
        EXPECT_NE(text.substr(at + c.line.size(), 2), u"\r\n") << platform::text::ToUtf8(text);
        EXPECT_EQ(text.find(u"\n\r\n"), std::u16string::npos) << platform::text::ToUtf8(text);
    }
}

TEST_F(FileDownloaderTest, AnUnchangedResourceIsReportedAsNotModified)
{
    const std::string url = server.Url("/modified/5000");
    const std::u16string first = Target(u"first.bin");
    Completion once;
    auto downloader = Make(url, first, once);
    downloader->StartDownload();
    ASSERT_TRUE(ui.RunUntil([&] { return once.count > 0; }));
    ASSERT_EQ(once.status, FileDownloadStatus::Success);

    const std::u16string second = Target(u"second.bin");
    Completion again;
    auto later = Make(url, second, again);
    later->SetOnlyDownloadIfModified(true);
    EXPECT_TRUE(later->GetOnlyDownloadIfModified());
    later->StartDownload();
    ASSERT_TRUE(ui.RunUntil([&] { return again.count > 0; }));
    EXPECT_EQ(again.status, FileDownloadStatus::NotModified);
    EXPECT_EQ(Read(second), "old contents");
}

TEST_F(FileDownloaderTest, StoppingOrRestartingReportsOnlyTheLastRequest)
{
    const std::u16string target = Target(u"restart.bin");
    Completion done;
    auto downloader = Make(server.Url("/slow/30000"), target, done);
    downloader->StartDownload();
    const RequestID first = downloader->GetRequestID();
    ASSERT_TRUE(ui.RunUntil([&] { return client->GetRequestStatus(first) == Status::Receiving; }));
    downloader->StartDownload(); // stops the first
    EXPECT_NE(downloader->GetRequestID(), first);
    ASSERT_TRUE(ui.RunUntil([&] { return done.count > 0; }));
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(done.status, FileDownloadStatus::Success);
    EXPECT_EQ(Read(target), LoopbackHttpServer::Pattern(30000));

    Completion stopped;
    auto quiet = Make(server.Url("/slow/30000"), Target(u"quiet.bin"), stopped);
    quiet->StartDownload();
    ASSERT_TRUE(ui.RunUntil([&] { return client->GetRequestStatus(quiet->GetRequestID()) == Status::Receiving; }));
    quiet->StopDownload();
    EXPECT_EQ(client->GetRequestCount(), 0u);
    // Whatever was still posted for it finds nothing to report to.
    Outcome after;
    Get(server.Url("/raw/1"), after, nullptr);
    ASSERT_TRUE(WaitEnd(after));
    EXPECT_EQ(stopped.count, 0);
}

TEST_F(FileDownloaderTest, ATargetThatCannotBeWrittenFailsAndTheLogSaysSo)
{
    // The server answers 200 with the whole body each time: the log names the
    // file as the cause, never the server; a server that fails is named as such.
    struct Case {
        std::string path;
        std::u16string target;
        bool fileNamed;
    };
    const Case cases[] = {
        {"/raw/100", u"\\No Such Folder\\file.bin", true},
        {"/raw/40000", u"\\No Such Folder\\large.bin", true},
        {"/cut/40000", Target(u"cut.bin"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::DebugCapture log;
        Completion done;
        auto downloader = Make(server.Url(c.path), c.target, done);
        downloader->StartDownload();
        ASSERT_TRUE(ui.RunUntil([&] { return done.count > 0; }));
        EXPECT_EQ(done.status, FileDownloadStatus::Failed);
        const std::u16string written = u"HttpDownloadCallback: File could not be written: " + c.target;
        EXPECT_EQ(log.Contains(written), c.fileNamed) << platform::text::ToUtf8(log.Text());
        EXPECT_EQ(log.Contains(u"HTTP Status Error"), !c.fileNamed) << platform::text::ToUtf8(log.Text());
    }
}

TEST_F(FileDownloaderTest, ATargetReachedThroughALinkOutOfTheRootFailsAndWritesNothingThere)
{
    namespace stdfs = std::filesystem;
    const std::string outside = platform::fs::HostPath(u"\\") + "-outside";
    stdfs::remove_all(outside);
    stdfs::create_directories(outside);
    std::ofstream(outside + "/kept.bin", std::ios::binary) << "kept";
    stdfs::create_directories(platform::fs::HostPath(u"\\net"));
    stdfs::create_directory_symlink(outside, platform::fs::HostPath(u"\\net") + "/outlink");
    std::ofstream(platform::fs::HostPath(u"\\net") + "/kept.bin", std::ios::binary) << "kept";
    const char16_t *targets[] = {
        u"\\net\\outlink\\x.bin",       // a new file in the linked folder
        u"\\net\\outlink\\kept.bin",    // an existing one there
        u"\\net\\..\\..\\x.bin",         // climbing above the root
    };
    for (const char16_t *target : targets) {
        SCOPED_TRACE(platform::text::ToUtf8(target));
        Completion done;
        auto downloader = Make(server.Url("/raw/100"), target, done);
        downloader->StartDownload();
        ASSERT_TRUE(ui.RunUntil([&] { return done.count > 0; }));
        EXPECT_EQ(done.status, FileDownloadStatus::Failed);
    }
    EXPECT_FALSE(stdfs::exists(outside + "/x.bin"));
    std::ifstream kept(outside + "/kept.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(outside), stdfs::directory_iterator()), 1)
        << "nothing, not even a partial file, was made outside";
    stdfs::remove_all(outside);
    stdfs::remove_all(platform::fs::HostPath(u"\\net"));
}

} // namespace
