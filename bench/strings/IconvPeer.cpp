// The reference side of bench_strings' UTF-8 to UTF-16 conversion: the C library's
// iconv as a program uses it, in a process of its own with the C library's own heap
// (nothing of the project is linked in).
//
//   utf-iconv-peer <text file>
//
// The file is read once. For each number n read from standard input, its bytes are
// converted from UTF-8 to UTF-16 n times, each into an output buffer sized for the
// most it can take (two bytes a byte) and kept between runs, the converter opened
// once. The answer is one line: the UTF-16 units of the text, then for each run its
// time and its thread's CPU time, both in nanoseconds. The program ends at the end
// of its input.
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

long long ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <text file>\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    if (converter == iconv_t(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    std::vector<char> out(2 * text.size() + 2);
    int n = 0;
    while (std::cin >> n) {
        if (n <= 0)
            return 1;
        std::size_t units = 0;
        std::string answer;
        for (int i = 0; i < n; ++i) {
            const long long cpuStart = ThreadCpuNs();
            const auto start = std::chrono::steady_clock::now();
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            char *in = const_cast<char *>(text.data());
            std::size_t inLeft = text.size();
            char *to = out.data();
            std::size_t outLeft = out.size();
            if (iconv(converter, &in, &inLeft, &to, &outLeft) == std::size_t(-1)) {
                std::perror("iconv");
                return 1;
            }
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const long long cpu = ThreadCpuNs() - cpuStart;
            units = std::size_t(to - out.data()) / 2;
            answer += ' ' + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) +
                      ' ' + std::to_string(cpu);
        }
        std::printf("%zu%s\n", units, answer.c_str());
        std::fflush(stdout);
    }
    iconv_close(converter);
    return 0;
}
