// The reference side of bench_music: plain SQLite as any program would use it, in
// a process of its own with the C library's own heap settings (nothing of the
// project is linked in).
//
//   bench_music_sqlite_peer <library file> <sql> <bindings> [<sql> <bindings> ...]
//
// Each statement is prepared once; <bindings> is a comma-separated list of
// "i:<integer>" and "s:<UTF-8 text>", bound in order. Then, for each line "<k> <n>"
// read from standard input, statement k runs n times, each run keeping every column
// of every row as UTF-16 as a caller would keep them, and the answer is one line:
// the rows of a run, then for each run its time and its thread's CPU time, both in
// nanoseconds. The program ends at the end of its input.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool Bind(sqlite3_stmt *stmt, const std::string &bindings)
{
    std::stringstream list(bindings);
    std::string item;
    int index = 1;
    while (std::getline(list, item, ',')) {
        if (item.size() < 2 || item[1] != ':')
            return false;
        const std::string value = item.substr(2);
        const int rc = item[0] == 'i' ? sqlite3_bind_int64(stmt, index, std::strtoll(value.c_str(), nullptr, 10))
                                      : sqlite3_bind_text(stmt, index, value.c_str(), -1, SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            return false;
        ++index;
    }
    return true;
}

long long ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One run of a prepared statement; the rows it gave.
std::size_t Run(sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    std::vector<std::vector<std::u16string>> rows;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::u16string> row;
        row.reserve(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const auto *value = static_cast<const char16_t *>(sqlite3_column_text16(stmt, c));
            row.emplace_back(value ? value : u"", std::size_t(sqlite3_column_bytes16(stmt, c)) / 2);
        }
        rows.push_back(std::move(row));
    }
    // Keeps the rows from being left out: their size is read after they are made.
    volatile std::size_t count = rows.size();
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: %s <library file> <sql> <bindings> [<sql> <bindings> ...]\n", argv[0]);
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<sqlite3_stmt *> statements;
    for (int a = 2; a + 1 < argc; a += 2) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, argv[a], -1, &stmt, nullptr) != SQLITE_OK || !Bind(stmt, argv[a + 1])) {
            std::fprintf(stderr, "cannot prepare: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        statements.push_back(stmt);
    }
    std::size_t k = 0;
    int n = 0;
    while (std::cin >> k >> n) {
        if (k >= statements.size() || n <= 0)
            return 1;
        std::size_t rows = 0;
        std::string answer;
        for (int i = 0; i < n; ++i) {
            const long long cpuStart = ThreadCpuNs();
            const auto start = std::chrono::steady_clock::now();
            rows = Run(statements[k]);
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const long long cpu = ThreadCpuNs() - cpuStart;
            answer += ' ' + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) +
                      ' ' + std::to_string(cpu);
        }
        std::printf("%zu%s\n", rows, answer.c_str());
        std::fflush(stdout);
    }
    for (sqlite3_stmt *stmt : statements)
        sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}
