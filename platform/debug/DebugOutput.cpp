/*
 * Sends debug text either to a capture function or, converted to UTF-8, to standard error. Write
 * and SetCapture share one Output under its mutex, so a message is finished before another
 * thread's message or a change of capture takes effect.
 */
#include "platform/debug/DebugOutput.h"

#include "platform/io/UniqueFd.h"
#include "platform/text/Utf.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform::debug {
namespace {

struct Output
{
    std::mutex lock;
    std::function<void(std::u16string_view)> capture;
    std::string utf8;
};

Output &State()
{
    // Never destroyed: other static destructors may still trace.
    static Output *output = new Output;
    return *output;
}

} // namespace

void Write(std::u16string_view text)
{
    Output &out = State();
    std::lock_guard<std::mutex> guard(out.lock);
    if (out.capture) {
        // The mutex is held here and is not recursive, so a capture must not call Write or
        // SetCapture itself.
        out.capture(text);
        return;
    }
    out.utf8.clear();
    text::AppendUtf8(out.utf8, text);
    io::UniqueFd::WriteAll(STDERR_FILENO, out.utf8.data(), out.utf8.size());
}

void Write(const char16_t *text)
{
    if (text)
        Write(std::u16string_view(text));
}

void SetCapture(std::function<void(std::u16string_view)> capture)
{
    Output &out = State();
    std::lock_guard<std::mutex> guard(out.lock);
    out.capture = std::move(capture);
}

} // namespace platform::debug
