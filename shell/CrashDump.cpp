/*
 * Prepares for a crash during normal running and writes the dump from inside the handler. Enable
 * fills the static buffers, takes a module snapshot and then raises the flag; CrashHandler tests
 * that flag and lets WriteCrashDump open the folder, create a file under an unused name and print
 * its sections through Writer. The helpers on that path format into static or stack storage,
 * because the heap may be locked or damaged when a signal arrives. ReportUncaughtException is a
 * separate handler that releases graphics resources and logs the exception.
 */
#include "shell/CrashDump.h"

#include "platform/debug/DebugOutput.h"
#include "platform/debug/DumpFile.h"
#include "platform/debug/ModuleList.h"
#include "platform/fs/CePath.h"
#include "platform/io/UniqueFd.h"
#include "platform/text/Utf.h"
#include "services/common/LogLine.h"
#include "tavra/include/ResourceCache.h"

#include <EGL/egl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <utility>

namespace Trelin {

namespace dbg = platform::debug;

namespace {

constexpr char kNoGuid[] = "{00000000-0000-0000-0000-000000000000}";
// The signature of a build-id note ("GNU"), standing for the debug record's code.
constexpr std::uint32_t kBuildIdSignature = 0x00554E47;

std::atomic<bool> g_enabled{false};
// Static storage starts zeroed and Enable copies at most the size minus one, so both texts stay
// terminated even when cut.
char g_folder[1024];       // the host path of "\QxvLog"
char g_processName[64];
long g_zoneOffset = 0;      // seconds east of UTC when enabled
std::atomic<unsigned> g_sequence{0};

// A line buffer that formats without allocating; flushed to the file when full.
class Writer {
public:
    explicit Writer(int fd) : m_fd(fd) {}
    // The last partial buffer goes out here, so the descriptor must stay open until the Writer is
    // gone.
    ~Writer() { Flush(); }

    Writer &Text(const char *text)
    {
        while (*text)
            Put(*text++);
        return *this;
    }
    // Collects digits from the lowest nibble up, pads with zeros and prints in reverse: 0x1F4
    // yields 4, F, 1 and comes out as 000001F4. The width is a minimum, so a longer 64-bit address
    // is not cut.
    Writer &Hex(std::uint64_t value, int width = 8)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value);
        for (int i = n; i < width; ++i)
            Put('0');
        while (n)
            Put(digits[--n]);
        return *this;
    }
    Writer &Decimal(std::int64_t value)
    {
        if (value < 0) {
            Put('-');
            value = -value;
        }
        char digits[20];
        int n = 0;
        // The body runs at least once, so zero still prints one digit.
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        while (n)
            Put(digits[--n]);
        return *this;
    }
    Writer &LowerHex(const std::uint8_t *bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            Put("0123456789abcdef"[bytes[i] >> 4]);
            Put("0123456789abcdef"[bytes[i] & 0xF]);
        }
        return *this;
    }
    void Flush()
    {
        dbg::dumpfile::WriteAll(m_fd, m_buffer, m_used);
        m_used = 0;
    }

private:
    void Put(char c)
    {
        if (m_used == sizeof(m_buffer))
            Flush();
        m_buffer[m_used++] = c;
    }

    int m_fd;
    char m_buffer[4096];
    std::size_t m_used = 0;
};

const char *BaseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// "name,0xBASE,size,0xSIGNATURE,age,build id,path": the build id stands in for
// the debug GUID, and the module's file for the debug file path.
void ModuleFields(Writer &out, const char *name, const dbg::ModuleInfo &module)
{
    out.Text(name).Text(",0x").Hex(module.base).Text(",").Decimal(static_cast<std::int64_t>(module.size)).Text(",0x");
    // Without a build id the line keeps its number of fields: a zero signature, the null GUID and
    // an empty path.
    if (module.buildIdSize == 0) {
        out.Hex(0).Text(",0,").Text(kNoGuid).Text(",\n");
        return;
    }
    out.Hex(kBuildIdSignature).Text(",0,").LowerHex(module.buildId, module.buildIdSize).Text(",").Text(module.path).Text("\n");
}

// The civil date of a day count since 1970-01-01.
void CivilFromDays(std::int64_t days, int &year, unsigned &month, unsigned &day)
{
    // Moves day zero to 1 March of year 0, so that the leap day falls at the end of a counted
    // year. Day 0 becomes 719468, which is era 4, day 135080 of the era, year 369 and day 306 of
    // that year, and comes out as 1 January 1970.
    days += 719468;
    // An era is the 400-year Gregorian cycle of 146097 days; the adjustment makes the division
    // round down for negative counts too.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era, 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; (153 * mp + 2) / 5 is the number of days before month mp, such
    // as 31 for April and 61 for May.
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the counted year but belong to the next calendar year, hence the
    // added one.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

void Two(char *&p, unsigned value)
{
    *p++ = static_cast<char>('0' + value / 10 % 10);
    *p++ = static_cast<char>('0' + value % 10);
}

// "Trelin_YYYYMMDD_hhmmss.dmp" in local time; a later crash in the same second
// adds "_<pid>_<n>" so that no dump replaces another.
void FileName(char *name, std::size_t, unsigned attempt)
{
    // Uses the offset saved by Enable, since localtime_r may not be called from a signal handler.
    // A change of zone or daylight saving shows only after the next Enable.
    const std::int64_t local = dbg::dumpfile::RealTimeSeconds() + g_zoneOffset;
    std::int64_t days = local / 86400;
    std::int64_t seconds = local % 86400;
    // Division rounds toward zero, so a negative remainder borrows a day: -1 becomes day -1,
    // second 86399.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    int year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char *p = name;
    for (const char *s = "Trelin_"; *s;)
        *p++ = *s++;
    Two(p, static_cast<unsigned>(year) / 100);
    Two(p, static_cast<unsigned>(year) % 100);
    Two(p, month);
    Two(p, day);
    *p++ = '_';
    Two(p, static_cast<unsigned>(seconds / 3600));
    Two(p, static_cast<unsigned>(seconds / 60 % 60));
    Two(p, static_cast<unsigned>(seconds % 60));
    if (attempt) {
        char digits[24];
        auto number = [&](std::uint64_t v) {
            int n = 0;
            do {
                digits[n++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v);
            *p++ = '_';
            while (n)
                *p++ = digits[--n];
        };
        number(dbg::dumpfile::ProcessId());
        number(attempt);
    }
    for (const char *s = ".dmp"; *s;)
        *p++ = *s++;
    *p = 0;
}

// A private folder: made with mode 0700, refused when it is a link or not ours.
platform::io::UniqueFd OpenFolder()
{
    return dbg::dumpfile::OpenPrivateFolder(g_folder);
}

platform::io::UniqueFd OpenDumpFile(int dir)
{
    // The longest name fits: 22 characters, suffixes of up to 21 and 11, ".dmp" and the final zero
    // make 59.
    char name[96];
    for (unsigned attempt = 0; attempt < 64; ++attempt) {
        // The first try uses the plain name. Retries add the shared counter to the attempt, so a
        // first run of collisions tries the numbers 1, 3 and 5.
        FileName(name, sizeof(name), attempt ? attempt + g_sequence.fetch_add(1) : 0);
        bool exists = false;
        platform::io::UniqueFd fd = dbg::dumpfile::CreateExclusive(dir, name, exists);
        // Only a name that is already taken is worth another try; any other failure ends the
        // search with an empty descriptor.
        if (fd || !exists)
            return fd;
    }
    return platform::io::UniqueFd();
}

// The value of one "Name:   123 kB" line of a /proc file, in bytes; 0 when absent.
std::uint64_t ProcValue(const char *path, const char *key)
{
    char text[4096];
    if (dbg::dumpfile::ReadSmallFile(path, text, sizeof(text)) <= 0)
        return 0;
    const std::size_t length = std::strlen(key);
    for (const char *line = text; line && *line;) {
        // The colon must follow directly, so a key does not match a longer name that merely begins
        // with it.
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            const char *p = line + length + 1;
            while (*p == ' ' || *p == '\t')
                ++p;
            std::uint64_t value = 0;
            while (*p >= '0' && *p <= '9')
                value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');
            // The files count in units of 1024 bytes: "123 kB" gives 125952.
            return value * 1024;
        }
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return 0;
}

void WriteProcessLines(Writer &out)
{
    // Entry 0 of the snapshot stands for the process and is printed under the process name; it
    // appears again among the module lines. An empty snapshot gives no process line.
    if (dbg::ModuleList::Count() == 0)
        return;
    out.Text("Process,");
    ModuleFields(out, g_processName, dbg::ModuleList::At(0));
}

void WriteModuleLines(Writer &out)
{
    for (std::size_t i = 0; i < dbg::ModuleList::Count(); ++i) {
        const dbg::ModuleInfo &module = dbg::ModuleList::At(i);
        out.Text("Module,");
        ModuleFields(out, BaseName(module.path), module);
    }
}

// Reserved: the address space the process holds; committed: what is resident.
void WriteMemoryLines(Writer &out)
{
    const std::uint64_t reserved = ProcValue("/proc/self/status", "VmSize");
    const std::uint64_t committed = ProcValue("/proc/self/status", "VmRSS");
    const std::uint64_t physical = ProcValue("/proc/meminfo", "MemAvailable");
    const std::uint64_t limit = ProcValue("/proc/meminfo", "CommitLimit");
    const std::uint64_t used = ProcValue("/proc/meminfo", "Committed_AS");
    // With overcommit the kernel may have promised more than the limit; the unsigned difference
    // would then wrap to a huge number, so it is held at 0.
    const std::uint64_t virtualFree = limit > used ? limit - used : 0;
    out.Text("Memory,").Text(g_processName).Text(",").Decimal(static_cast<std::int64_t>(reserved)).Text(",");
    out.Decimal(static_cast<std::int64_t>(committed)).Text(",").Decimal(static_cast<std::int64_t>(physical)).Text(",");
    out.Decimal(static_cast<std::int64_t>(virtualFree)).Text("\n");
}

boost::intrusive_ptr<Log::IScopedLog> &UncaughtLog()
{
    static boost::intrusive_ptr<Log::IScopedLog> log;
    return log;
}

} // namespace

void CrashDump::UseLog(boost::intrusive_ptr<Log::IScopedLog> log) { UncaughtLog() = std::move(log); }

void CrashDump::Install()
{
    // Can be called before Enable, because CrashHandler tests the flag at the time of the crash.
    dbg::CrashGuard::Install(&CrashHandler, &ReportUncaughtException);
}

void CrashDump::Enable(bool enabled)
{
    if (enabled) {
        const std::string folder = platform::fs::HostPath(u"\\QxvLog");
        std::strncpy(g_folder, folder.c_str(), sizeof(g_folder) - 1);
        std::strncpy(g_processName, program_invocation_short_name, sizeof(g_processName) - 1);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        g_zoneOffset = local.tm_gmtoff;
        dbg::ModuleList::Snapshot();
    }
    // Set last when enabling, so a handler that sees the flag also finds the folder, names and
    // module list ready.
    g_enabled = enabled;
}

bool CrashDump::IsEnabled() noexcept
{
    return g_enabled.load();
}

void CrashDump::RefreshModules()
{
    dbg::ModuleList::Snapshot();
}

bool CrashDump::WriteCrashDump(const dbg::CrashContext &context)
{
    // Declared outside the block so that the file outlives the folder's descriptor, which is
    // needed only to create it.
    platform::io::UniqueFd fd;
    {
        const platform::io::UniqueFd dir = OpenFolder();
        if (!dir)
            return false;
        fd = OpenDumpFile(dir.Get());
    }
    if (!fd)
        return false;
    {
        // This scope ends before fd closes, so the Writer's final flush still reaches an open
        // file.
        Writer out(fd.Get());
        out.Text("ExceptionInfo,0x").Hex(context.code).Text(",0x").Hex(context.address).Text("\n");
        WriteProcessLines(out);
        WriteModuleLines(out);
        out.Text("CallStack,Begin,").Decimal(context.frameCount).Text("\n");
        for (int i = 0; i < context.frameCount; ++i)
            out.Text("CallStack,0x").Hex(context.frames[i]).Text("\n");
        out.Text("CallStack,End\n");
        WriteMemoryLines(out);
    }
    return true;
}

void CrashDump::CrashHandler(const dbg::CrashContext &context)
{
    if (g_enabled.load())
        WriteCrashDump(context);
}

void CrashDump::ReportUncaughtException()
{
    // The cached resources go first, while the display they may depend on still exists.
    tavra::ResourceCache::Destroy();
    if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY)
        eglTerminate(display);
    const std::exception_ptr current = std::current_exception();
    // Without an active exception there is nothing to classify, and rethrowing a null pointer is
    // not allowed.
    if (!current)
        return;
    // This copy keeps the log alive while the entry is written, even if UseLog replaces the shared
    // one.
    const boost::intrusive_ptr<Log::IScopedLog> log = UncaughtLog();
    try {
        // Rethrown only to sort it by type. bad_alloc derives from std::exception and so has to be
        // caught before it; it writes just a fixed text to the debug output.
        std::rethrow_exception(current);
    } catch (const std::bad_alloc &) {
        dbg::Write(u"BadAlloc");
    } catch (const std::exception &error) {
        LogLine::Write(log, 3, platform::text::FromUtf8(error.what()));
    } catch (...) {
        LogLine::Write(log, 3, u"an unknown c++ exception was thrown");
    }
}

} // namespace Trelin
