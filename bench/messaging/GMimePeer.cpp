// The reference side of bench_messaging's MIME decoding: GMime as a mail reader
// uses it to show a message, in a process of its own with the C library's own heap
// settings (nothing of the project is linked in).
//
//   mime-gmime-peer <message file> [<message file> ...]
//
// For each line "<k> <n>" read from standard input, message k is read n times as a
// reader shows a message file: the file opened and parsed, its recipients read, and
// the text it shows decoded in full to memory: the first text/plain or text/html
// leaf, converted from its transfer encoding and charset to UTF-8, as the mail page
// shows the first such leaf. The other leaves (the HTML alternative, a photo, an
// attachment) are parsed past, not decoded: a reader decodes them only when they are
// opened. The answer is one line: the leaves of the message, the bytes of the text
// shown and its length in UTF-16 units (what the page's body counts; the line ends
// it closes on left out), then for each
// run its time and its thread's CPU time, both in nanoseconds. The program ends at
// the end of its input.
#include <fcntl.h>
#include <gmime/gmime.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace {

long long ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Decoded {
    std::size_t leaves = 0;
    std::size_t bytes = 0;
    std::size_t units = 0;
    bool shown = false;
};

// UTF-16 units of UTF-8 text: one a character, two beyond the first 65,536. The
// line ends a text closes on are left out: where a part ends, the line end before the
// boundary is the boundary's to one reader and the text's to another.
std::size_t Utf16Units(const char *text)
{
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
        --length;
    std::size_t units = 0;
    for (const auto *p = reinterpret_cast<const unsigned char *>(text), *end = p + length; p < end; ++p) {
        if ((*p & 0xC0) != 0x80)
            ++units;
        if (*p >= 0xF0)
            ++units;
    }
    return units;
}

void ShowLeaf(GMimeObject *, GMimeObject *object, gpointer data)
{
    auto &decoded = *static_cast<Decoded *>(data);
    if (!GMIME_IS_PART(object))
        return;
    ++decoded.leaves;
    if (decoded.shown || !GMIME_IS_TEXT_PART(object))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!g_mime_content_type_is_type(type, "text", "plain") && !g_mime_content_type_is_type(type, "text", "html"))
        return;
    decoded.shown = true;
    char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
    if (text) {
        decoded.bytes = std::strlen(text);
        decoded.units = Utf16Units(text);
        g_free(text);
    }
}

// One reading of the message; false when it cannot be read.
bool Read(const std::string &path, Decoded &decoded)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    GMimeStream *stream = g_mime_stream_fs_new(fd);
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message)
        return false;
    // The recipients, as the reader shows them.
    char *to = internet_address_list_to_string(g_mime_message_get_to(message), nullptr, FALSE);
    g_free(to);
    decoded = {};
    g_mime_message_foreach(message, ShowLeaf, &decoded);
    g_object_unref(message);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <message file> [<message file> ...]\n", argv[0]);
        return 2;
    }
    g_mime_init();
    const std::vector<std::string> files(argv + 1, argv + argc);
    std::size_t k = 0;
    int n = 0;
    while (std::cin >> k >> n) {
        if (k >= files.size() || n <= 0)
            return 1;
        Decoded decoded;
        std::string answer;
        for (int i = 0; i < n; ++i) {
            const long long cpuStart = ThreadCpuNs();
            const auto start = std::chrono::steady_clock::now();
            if (!Read(files[k], decoded)) {
                std::fprintf(stderr, "cannot read %s\n", files[k].c_str());
                return 1;
            }
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const long long cpu = ThreadCpuNs() - cpuStart;
            answer += ' ' + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) +
                      ' ' + std::to_string(cpu);
        }
        std::printf("%zu %zu %zu%s\n", decoded.leaves, decoded.bytes, decoded.units, answer.c_str());
        std::fflush(stdout);
    }
    g_mime_shutdown();
    return 0;
}
