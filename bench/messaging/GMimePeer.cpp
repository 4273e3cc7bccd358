// The reference side of bench_messaging's MIME decoding: GMime as a mail reader
// uses it, in a process of its own with the C library's own heap settings
// (nothing of the project is linked in).
//
//   mime-gmime-peer <message file> [<message file> ...]
//
// For each line "<k> <n>" read from standard input, message k is read n times as a
// reader reads a message file: the file opened, parsed, and every leaf decoded in
// full to memory (a text part converted from its charset to UTF-8, any other part
// decoded from its transfer encoding). The answer is one line: the leaves of a run
// and the bytes they decoded to, then for each run its time and its thread's CPU
// time, both in nanoseconds. The program ends at the end of its input.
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
};

void DecodeLeaf(GMimeObject *, GMimeObject *object, gpointer data)
{
    auto &decoded = *static_cast<Decoded *>(data);
    if (!GMIME_IS_PART(object))
        return;
    ++decoded.leaves;
    if (GMIME_IS_TEXT_PART(object)) {
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
        if (text) {
            decoded.bytes += std::strlen(text);
            g_free(text);
        }
        return;
    }
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object));
    if (!content)
        return;
    GMimeStream *memory = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, memory);
    decoded.bytes += g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory))->len;
    g_object_unref(memory);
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
    g_mime_message_foreach(message, DecodeLeaf, &decoded);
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
        std::printf("%zu %zu%s\n", decoded.leaves, decoded.bytes, answer.c_str());
        std::fflush(stdout);
    }
    g_mime_shutdown();
    return 0;
}
