// The core module's "HttpFileDownloader" from Lua against the loopback server:
// the target replaced only by a whole 200 body, 304 and failures keeping the old
// file, the context and request id, the constructor's overloads and argument
// checks, and a downloader collected while its request runs.
#include <fstream>
#include <iterator>

#include "platform/fs/CePath.h"
#include "tests/swig/weather/WeatherScriptFixture.h"

namespace {

// Starts downloads from Lua and checks both the status given to the script and the file left on
// the device. Download runs one request to its completion and returns the status, and Target reads
// the resulting bytes from the host's file system, so a test can compare the file before and
// after. The server, the script state and the waiting come from the base fixture. The last test
// bypasses Download because it must drop its downloader while the request is still running.
class FileDownloaderScriptTest : public weathertest::WeatherScriptTest {
protected:
    // Downloads the path into \target.bin and runs until the completion; the
    // status it reported (or "none").
    std::string Download(const std::string &path, bool onlyIfModified = false)
    {
        // Clearing finished first keeps an earlier call's completion from being taken for this
        // one. The handler is connected before the start so that it cannot miss the completion.
        // The backslashes are halved twice, by C++ and then by Lua, so four of them in the source
        // become the single one in \target.bin.
        const std::string code =
            "finished = nil\n"
            "downloader = HttpFileDownloader(WebURL('" + server.Url(path) + "'), URL('\\\\target.bin'), 'ctx')\n"
            "downloader.OnlyDownloadIfModified = " + (onlyIfModified ? "true" : "false") + "\n"
            "downloader.OnCompletion:connect(function(d, status, context)\n"
            "  finished = {status = status, context = context, same = swig_equals(d, downloader)} end)\n"
            "downloader:StartDownload()";
        // The fatal ASSERT macros return without a value, so a function that returns a string has
        // to use EXPECT.
        EXPECT_EQ(s.Run(code), "");
        if (!RunUntilTrue("finished ~= nil"))
            return "none";
        EXPECT_EQ(s.Eval("finished.context"), "ctx");
        EXPECT_EQ(s.Eval("finished.same"), "true");
        return s.Eval("finished.status");
    }

    static std::string Target()
    {
        // Binary mode keeps the bytes and their count unchanged. A file that cannot be opened
        // gives an empty string.
        std::ifstream in(platform::fs::HostPath(u"\\target.bin"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FileDownloaderScriptTest, TheTargetChangesOnlyWithAWholeNewBody)
{
    // This download creates the file that the conditional request below is compared with, so it
    // must come first.
    EXPECT_EQ(Download("/modified/300"), "0"); // FileDownloadStatus_Success
    const std::string first = Target();
    EXPECT_EQ(first.size(), 300u);

    struct Case {
        const char *path;
        bool onlyIfModified;
        const char *status;
    };
    const Case cases[] = {
        {"/modified/300", true, "2"}, // not modified
        {"/status/404", false, "1"},
        {"/cut/5000", false, "1"},
    };
    // Every row is compared with the same first content, so a row that damaged the file would make
    // the later rows fail too.
    for (const Case &c : cases) {
        EXPECT_EQ(Download(c.path, c.onlyIfModified), c.status) << c.path;
        EXPECT_EQ(Target(), first) << c.path;
    }
    EXPECT_EQ(Download("/gzip/700"), "0");
    // The old file had 300 bytes, so a size of 700 is enough to show that it was replaced.
    EXPECT_EQ(Target().size(), 700u);
}

TEST_F(FileDownloaderScriptTest, MembersAndArguments)
{
    // The downloader is never started in this test, so nothing has to answer at this address.
    ASSERT_EQ(s.Run("d = HttpFileDownloader(WebURL('http://127.0.0.1:9/x'), URL('\\\\x.bin'))\n"
                    "id = d:GetRequestID()"),
              "");
    EXPECT_EQ(s.Eval("swig_type(id)"), "unsigned __int64 *|Trelin::Services::HTTP::RequestID *");
    EXPECT_EQ(s.Eval("swig_type(d:GetWebURL())"), "lodrin::WebURL *");
    EXPECT_EQ(s.Eval("d:GetWebURL():GetPath()"), "/x");
    EXPECT_EQ(s.Eval("swig_type(d:GetFileURL())"), "lodrin::URL *");
    // The constructor was called without its optional third argument, which leaves the context
    // nil.
    EXPECT_EQ(s.Eval("d.Context"), "nil");
    ASSERT_EQ(s.Run("t = {}; d.Context = t"), "");
    // rawequal compares identity, so the script must get back the very table it stored and not a
    // copy.
    EXPECT_EQ(s.Eval("rawequal(d:GetContext(), t)"), "true");
    // The flag is set but never read back.
    ASSERT_EQ(s.Run("d:SetOnlyDownloadIfModified(true)"), "");
    EXPECT_EQ(s.Eval("d.OnlyDownloadIfModified"), "false");
    EXPECT_EQ(s.Eval("swig_type(d.OnCompletion)"), "lodrin::detail::ILuaEvent *");
    EXPECT_NE(s.Run("d.OnCompletion = 1").find("immutable"), std::string::npos);

    // The constructor takes two or three arguments, and one or four match no form. Once the count
    // fits, the types are checked, and the error names the first bad position, counted from 1
    // because a constructor has no receiver.
    const std::pair<const char *, const char *> errors[] = {
        {"HttpFileDownloader(WebURL('http://a/'))", "No matching function for overloaded 'new_HttpFileDownloader'"},
        {"HttpFileDownloader(WebURL('http://a/'), URL('\\\\a'), 1, 2)",
         "No matching function for overloaded 'new_HttpFileDownloader'"},
        {"HttpFileDownloader(URL('http://a/'), URL('\\\\a'))", "Invalid argument 1"},
        {"HttpFileDownloader(nil, URL('\\\\a'))", "Invalid argument 1"},
        {"HttpFileDownloader(WebURL('http://a/'), nil)", "Invalid argument 2"},
        {"d.StartDownload(nil)", "Invalid argument 1"},
        {"d.SetContext(nil, 1)", "Invalid argument 1"},
    };
    // The streamed text is evaluated only when the check fails, so a passing row runs its chunk
    // once.
    for (const auto &[code, error] : errors)
        EXPECT_NE(s.Run(code).find(error), std::string::npos) << code << ": " << s.Run(code);
}

TEST_F(FileDownloaderScriptTest, ADownloaderCollectedWhileRunningIsNeverCalledBack)
{
    ASSERT_EQ(s.Run("d = HttpFileDownloader(WebURL('" + server.Url("/slow/20000") +
                    "'), URL('\\\\gone.bin'))\n"
                    "d.OnCompletion:connect(function() called = true end)\n"
                    "d:StartDownload()"),
              "");
    // This proves that the request is in flight. Without it the test could pass on a download that
    // had already ended.
    EXPECT_EQ(Trelin::Services::HTTP::WinInetHTTPClient::Instance()->GetRequestCount(), 1u);
    // The global has to be cleared first, as it would keep the downloader reachable. Lua finalizes
    // an object in one cycle and frees its memory in a later one, hence the second pass.
    ASSERT_EQ(s.Run("d = nil; collectgarbage(); collectgarbage()"), "");
    // No UI posts are run in between, so the collection itself must have withdrawn the request.
    EXPECT_EQ(Trelin::Services::HTTP::WinInetHTTPClient::Instance()->GetRequestCount(), 0u);
    // A later download on the same client still completes, with nothing in between.
    EXPECT_EQ(Download("/raw/64"), "0");
    // Checked after the second download, whose wait gave a stray completion time to arrive.
    EXPECT_EQ(s.Eval("called"), "nil");
}

} // namespace
