// Every reader that keeps a file open and reads it again later (a store read only
// or written, with its write-ahead log and its shared index, a font's faces, the
// registry's write lock), held to the rule that a file cut or rewritten under it
// (as a copy over it does: emptied, then written anew; or cut short where it
// stands) is an error the reader reports, never a signal. A library the loader maps is held to it as it is loaded,
// and a program as it is started: one cut short before is refused. Each case runs
// in a child process, where a fault would end the child, not the test program.
#include "platform/gdi/Font.h"
#include "platform/gdi/PrivateFonts.h"
#include "platform/process/Module.h"
#include "platform/process/Program.h"
#include "platform/registry/WriteLock.h"
#include "platform/sql/DescriptorFiles.h"
#include "platform/sql/PrivateStore.h"
#include "platform/sql/Sqlite16.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// Named: the folder's tests are compiled as one unit.
namespace shortenedreader {
namespace {

namespace stdfs = std::filesystem;
using testsupport::TempDeviceRoot;

// How a child's case came out, as its exit code.
enum Outcome : int {
    kReportedAnError = 0, // the read after the cut failed, and said so
    kReadAnyway = 1,      // the read after the cut gave an answer
    kNotOpened = 2,       // the reader did not read the whole file before the cut
    kCarriedOn = 3,       // what keeps no data of its own (a lock) worked on after the cut
    kLostRows = 4,        // a store worked on after the cut, but without rows written before it
};

constexpr const char *kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A store of about 2 MB, each of its pages read by one query.
void MakeStore(const std::string &path, bool writeAhead)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::_Exit(kNotOpened);
    const std::string sql = std::string(writeAhead ? "pragma journal_mode=wal;" : "") +
                            "create table t(v text);"
                            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)"
                            " insert into t select hex(randomblob(500)) from n;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::_Exit(kNotOpened);
    sqlite3_close(db);
}

// The query is made while the whole store is there; it is run after the cut.
Outcome StepAfterCut(sqlite3 *db, const std::function<void()> &cut)
{
    sqlite3_stmt *statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, "select sum(length(v)) from t", -1, &statement, nullptr) != SQLITE_OK)
        return kNotOpened;
    cut();
    const int result = sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result == SQLITE_ROW || result == SQLITE_DONE ? kReadAnyway : kReportedAnError;
}

sqlite3 *OpenReadOnly(const std::string &host)
{
    platform::sql::StoreOptions options;
    options.create = false;
    options.readOnly = true;
    return platform::sql::OpenPrivateStore(host, options).db;
}

// A face drawn while the whole file is there; after the cut, a glyph whose outline
// lies past 64 KiB of the file is not drawn.
Outcome DrawAfterCut(const std::string &host, const std::function<void()> &cut)
{
    platform::gdi::LogFont description;
    description.height = -24;
    description.faceName = u"DejaVu Sans";
    const std::shared_ptr<platform::gdi::Font> font = platform::gdi::Font::Create(description);
    if (!font || font->GetFilePath() != host || font->GetGlyph(U'A').rows == 0)
        return kNotOpened;
    cut();
    const platform::gdi::Font::Glyph &glyph = font->GetGlyph(U'\u0416');
    return glyph.rows == 0 && glyph.advance == 0 ? kReportedAnError : kReadAnyway;
}

sqlite3 *OpenWritten(const std::string &host)
{
    platform::sql::StoreOptions options;
    options.create = false;
    return platform::sql::OpenPrivateStore(host, options).db;
}

// A written store whose rows lie in its write-ahead log, not yet in the store: a
// connection that holds the log while a second one reads after the cut.
Outcome StepAfterLogCut(const std::string &host, const std::function<void()> &cut)
{
    sqlite3 *writer = OpenWritten(host);
    if (!writer || sqlite3_exec(writer, "pragma wal_autocheckpoint=0;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return kNotOpened;
    const char *fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)"
                       " insert into t select hex(randomblob(500)) from n;";
    if (sqlite3_exec(writer, fill, nullptr, nullptr, nullptr) != SQLITE_OK)
        return kNotOpened;
    const Outcome outcome = StepAfterCut(OpenWritten(host), cut);
    sqlite3_close(writer);
    return outcome;
}

// The number of rows, or -1 when the store could not be read.
int CountRows(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(db, "select count(*) from t", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return rows;
}

// A written store in the write-ahead format, the shared index of its two
// connections cut while they hold it (its rows in the log): both read and write
// on, a third opened after the cut too, and every row is there. A stale index of
// garbage left for the store's file before (a process ended without closing) is
// reset by the first connection.
Outcome WriteAfterIndexCut(const std::string &store, const std::function<void()> &cut)
{
    struct stat about {};
    if (::stat(store.c_str(), &about) != 0)
        return kNotOpened;
    const std::string index = platform::sql::SharedIndexFile(about);
    std::ofstream(index, std::ios::binary | std::ios::trunc) << std::string(64 * 1024, 'x');
    const auto write = [](sqlite3 *db, int rows) {
        const std::string fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                                 std::to_string(rows) + ") insert into t select hex(randomblob(500)) from n;";
        return db && sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    sqlite3 *writer = OpenWritten(store);
    sqlite3 *reader = OpenWritten(store);
    Outcome outcome = kNotOpened;
    if (writer && reader &&
        sqlite3_exec(writer, "pragma wal_autocheckpoint=0;", nullptr, nullptr, nullptr) == SQLITE_OK &&
        write(writer, 2000) && CountRows(reader) == 4000) {
        cut();
        const int seen = CountRows(reader);
        const bool wrote = write(writer, 100) && write(reader, 10);
        sqlite3 *later = OpenWritten(store);
        const int counts[] = {CountRows(reader), CountRows(writer), CountRows(later)};
        sqlite3_close(later);
        const bool failed =
            seen < 0 || !wrote || std::find(std::begin(counts), std::end(counts), -1) != std::end(counts);
        const bool whole = seen == 4000 && std::count(std::begin(counts), std::end(counts), 4110) == 3;
        outcome = failed ? kReportedAnError : whole ? kCarriedOn : kLostRows;
    }
    sqlite3_close(reader);
    sqlite3_close(writer);
    std::error_code ignored;
    stdfs::remove(index, ignored);
    return outcome;
}

// The lock taken once while the file is whole, then again after the cut.
Outcome LockAfterCut(const std::string &host, const std::function<void()> &cut)
{
    const auto lock = platform::registry::WriteLock::Open(host);
    if (!lock || !lock->Lock())
        return kNotOpened;
    lock->BeginWrite();
    lock->EndWrite();
    lock->Unlock();
    cut();
    if (!lock->Lock())
        return kReportedAnError;
    lock->BeginWrite();
    lock->EndWrite();
    lock->Announce();
    const bool even = lock->Generation() % 2 == 0;
    lock->Unlock();
    return even ? kCarriedOn : kReadAnyway;
}

struct Reader {
    const char *what;
    const char *file; // below the root
    std::function<void(const std::string &host)> make;
    std::function<Outcome(const std::string &host, const std::u16string &ce, const std::function<void()> &cut)> read;
    Outcome expected = kReportedAnError;
};

const Reader kReaders[] = {
    {"a store read only", "Data/Big.db", [](auto &host) { MakeStore(host, false); },
     [](auto &host, auto &, auto &cut) {
         return StepAfterCut(OpenReadOnly(host), cut);
     }},
    {"a store in the write-ahead format read only", "Data/Big.db", [](auto &host) { MakeStore(host, true); },
     [](auto &host, auto &, auto &cut) {
         return StepAfterCut(OpenReadOnly(host), cut);
     }},
    {"a store read only by its device path", "Data/Big.db", [](auto &host) { MakeStore(host, false); },
     [](auto &, auto &ce, auto &cut) {
         platform::sql::Database *db = nullptr;
         platform::sql::Open16(ce, &db, platform::sql::OpenMode::ReadOnly);
         return StepAfterCut(reinterpret_cast<sqlite3 *>(db), cut);
     }},
    {"a font a page adds", "Data/Face.ttf", [](auto &host) { stdfs::copy_file(kFont, host); },
     [](auto &host, auto &, auto &cut) {
         if (platform::gdi::AddFontResource(host) == 0)
             return kNotOpened;
         return DrawAfterCut(host, cut);
     }},
    {"the device's fonts", "Windows/Fonts/Face.ttf", [](auto &host) { stdfs::copy_file(kFont, host); },
     [](auto &host, auto &, auto &cut) {
         return DrawAfterCut(host, cut);
     }},
    {"a store written", "Data/Big.db", [](auto &host) { MakeStore(host, false); },
     [](auto &host, auto &, auto &cut) {
         return StepAfterCut(OpenWritten(host), cut);
     }},
    {"a store written, its write-ahead log cut", "Data/Big.db-wal",
     [](auto &host) { MakeStore(host.substr(0, host.size() - 4), true); },
     [](auto &host, auto &, auto &cut) {
         return StepAfterLogCut(host.substr(0, host.size() - 4), cut);
     }},
    // The one file of a store SQLite maps (a signal were it cut under the mapping).
    {"a store written, its shared index cut", "Data/Big.db-shm",
     [](auto &host) { MakeStore(host.substr(0, host.size() - 4), true); },
     [](auto &host, auto &, auto &cut) { return WriteAfterIndexCut(host.substr(0, host.size() - 4), cut); },
     kCarriedOn},
    {"the registry's write lock", "registry.db.lock", [](auto &host) { std::ofstream(host, std::ios::binary) << ""; },
     [](auto &host, auto &, auto &cut) { return LockAfterCut(host, cut); }, kCarriedOn},
    // A library of the device loaded by its name (a copy of its own, so that
    // cutting it cuts no other; its segments reach past 4,000 bytes).
    {"a library loaded by its name", "Windows/libShort.so",
     [](auto &host) { stdfs::copy_file(TRELIN_AMBREL_DOWNLOADS_LIBRARY, host); },
     [](auto &, auto &, auto &cut) {
         cut();
         std::string error;
         const auto library = platform::process::Module::Load(u"Short", &error);
         return library ? kReadAnyway : error.empty() ? kNotOpened : kReportedAnError;
     }},
    // A program of the device started by its name: one cut short is not started
    // (it would fault in its first pages).
    {"a program started by its name", "Windows/Short.exe", [](auto &host) { stdfs::copy_file("/bin/sleep", host); },
     [](auto &, auto &, auto &cut) {
         namespace process = platform::process;
         cut();
         const process::StartResult started = process::StartProgram(u"\\Windows\\Short.exe", u"0");
         if (started)
             process::WaitForProgram(started.pid, process::kWaitForever, nullptr);
         return started ? kReadAnyway : started.message.empty() ? kNotOpened : kReportedAnError;
     }},
};

struct Cut {
    const char *what;
    std::size_t size; // of the other bytes written in its place, or of what is kept
    bool inPlace;     // cut to `size` where it stands, its first bytes kept
};

const Cut kCuts[] = {
    {"emptied", 0, false},
    {"rewritten with 64 KiB of other bytes", 64 * 1024, false},
    {"cut to its first 4,000 bytes", 4000, true},
};

Outcome RunInChild(const Reader &reader, const Cut &cut)
{
    const TempDeviceRoot root;
    const std::string host = root.HostPath(reader.file);
    stdfs::create_directories(stdfs::path(host).parent_path());
    reader.make(host);
    const std::u16string ce = TempDeviceRoot::DevicePath(reader.file);
    // In place, as a copy over the file writes it: the same file, emptied and written.
    const auto cutting = [&] {
        if (cut.inPlace)
            ::truncate(host.c_str(), static_cast<off_t>(cut.size));
        else
            std::ofstream(host, std::ios::binary | std::ios::trunc) << std::string(cut.size, 'x');
    };
    return reader.read(host, ce, cutting);
}

TEST(ShortenedReaderDeathTest, AFileCutOrRewrittenUnderItsReaderIsAnErrorNeverASignal)
{
    ASSERT_TRUE(stdfs::exists(kFont)) << "fonts-dejavu-core is needed";
    // The child starts the test program afresh: nothing of this one's threads is in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Reader &reader : kReaders) {
        for (const Cut &cut : kCuts) {
            SCOPED_TRACE(std::string(reader.what) + ", " + cut.what);
            EXPECT_EXIT(std::_Exit(RunInChild(reader, cut)), ::testing::ExitedWithCode(reader.expected), "");
        }
    }
}

} // namespace
} // namespace shortenedreader
