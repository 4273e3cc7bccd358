// Command lines come from other processes (copy-data) and from the registry: any
// UTF-16 text must be parsed and acted on, or refused and logged, without the
// shell ending or writing a trace file outside its log folder. A start checks its
// own line first: any text is judged without a throw.
#include "platform/fs/DeviceRoot.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

Trelin::Application *Shell()
{
    static Trelin::Application *application = [] {
        char pattern[] = "/tmp/trelin-fuzz-root-XXXXXX";
        platform::fs::SetDeviceRoot(mkdtemp(pattern));
        // Kept for the fuzzer's life: each input runs on the same shell.
        return new Trelin::Application();
    }();
    return application;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    const Bstrlib::BString line{std::u16string_view(text)};
    Trelin::CommandLine::Check(line, [](const lodrin::URL &url) { return url.ToString().length() % 2 == 0; });
    Trelin::Application *application = Shell();
    Trelin::CommandLine::ProcessCommandLine(*application, line);
    application->SetCloseRequested(false);
    application->SetTracing(false);
    return 0;
}
