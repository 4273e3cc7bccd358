// Our side of bench_download: one file downloaded by the shell's file downloader
// (HttpFileDownloader, the object a page script makes) in a process of its own,
// started for one download as a person's shell would be running: a UI thread
// that runs what the services post to it, nothing else of the bench.
//
//   download-with-trelin <device root> <url> <device path of the target>
//
// Prints "<status> <bytes of the target> <nanoseconds from the start to the
// completion>"; exits 0 when the download succeeded.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "services/http/HttpFileDownloader.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

using namespace Trelin::Services::HTTP;

struct Outcome {
    bool done = false;
    FileDownloadStatus::Value status = FileDownloadStatus::Failed;
    void Take(HttpFileDownloader *, FileDownloadStatus::Value value, lodrin::LuaObjectRef)
    {
        done = true;
        status = value;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: download-with-trelin <device root> <url> <device path>\n");
        return 2;
    }
    platform::fs::SetDeviceRoot(argv[1]);
    TestUiDispatcher ui;
    const std::string url = argv[2];
    const std::string target = argv[3];
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    {
        HttpFileDownloader downloader(lodrin::WebURL(Bstrlib::BString(std::u16string(url.begin(), url.end()))),
                                      lodrin::URL(Bstrlib::BString(std::u16string(target.begin(), target.end()))));
        downloader.OnCompletion.Connect(&outcome, &Outcome::Take);
        downloader.StartDownload();
        ui.RunUntil([&] { return outcome.done; }, std::chrono::minutes(5));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    std::error_code error;
    const auto size =
        std::filesystem::file_size(platform::fs::HostPath(std::u16string(target.begin(), target.end())), error);
    std::printf("%d %llu %lld\n", static_cast<int>(outcome.status),
                error ? 0ULL : static_cast<unsigned long long>(size),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
    return outcome.done && outcome.status == FileDownloadStatus::Success ? 0 : 1;
}
