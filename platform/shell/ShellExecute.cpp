/*
 * Works out what a path stands for, starts it or checks that it exists, and records the outcome.
 * ShellExecute turns away other verbs and missing paths, follows a shortcut by one step, and hands
 * the record to Open, which fills in whether a program started and any error. Each return goes
 * through Finish, which writes the debug line, sets the caller's error and appends to the log, so
 * failures are logged as well.
 */
#include "platform/shell/ShellExecute.h"

#include "platform/debug/DebugOutput.h"
#include "platform/fs/FileAttributes.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/shell/Shortcut.h"

#include <mutex>

namespace platform::shell {
namespace {

std::mutex g_logMutex;
std::vector<ExecuteRecord> g_log;

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorNoAssociation = 1155;

bool Finish(ExecuteRecord record, int *error)
{
    platform::debug::Write(u"[ShellExecute] " + record.path + u" -> " + record.opened +
                           (record.error ? u" failed\r\n" : record.started ? u" started\r\n" : u" opened\r\n"));
    if (error)
        *error = record.error;
    const bool ok = record.error == 0;
    // Locked only for the append; the debug line is written before, outside the lock.
    std::lock_guard lock(g_logMutex);
    g_log.push_back(std::move(record));
    return ok;
}

// Starts a program or opens a folder or document; sets record.error on failure.
void Open(ExecuteRecord &record)
{
    // Whatever the table resolves is treated as a program, and the result of its start is final.
    // Other targets go on to the file checks.
    if (!process::ProgramTable::Instance().Resolve(record.opened).empty()) {
        const process::StartResult started = process::StartProgram(record.opened, record.arguments);
        record.started = bool(started);
        record.error = started ? 0 : started.error;
        return;
    }
    // ShellExecute has checked the path it was given, but a shortcut's target is first checked
    // here.
    if (fs::GetFileAttributes(record.opened) == fs::INVALID_FILE_ATTRIBUTES) {
        record.error = kErrorFileNotFound;
        return;
    }
    if (record.opened.size() > 4) {
        std::u16string_view tail = std::u16string_view(record.opened).substr(record.opened.size() - 4);
        if (tail == u".exe" || tail == u".EXE")
            record.error = process::kErrorStartFailed; // an executable the table cannot run
    }
}

} // namespace

bool ShellExecute(std::u16string_view cePath, std::u16string_view verb, std::u16string_view parameters, int show,
                  int *error)
{
    (void)show; // the desktop shows every window the same way
    ExecuteRecord record;
    record.path = cePath;
    record.opened = cePath;
    record.arguments = parameters;
    // An empty verb means open.
    if (!verb.empty() && verb != u"Open" && verb != u"open") {
        record.error = kErrorNoAssociation;
        return Finish(std::move(record), error);
    }
    if (cePath.empty() || fs::GetFileAttributes(cePath) == fs::INVALID_FILE_ATTRIBUTES) {
        record.error = kErrorFileNotFound;
        return Finish(std::move(record), error);
    }
    if (IsShortcutPath(cePath)) {
        Shortcut shortcut;
        if (!ReadShortcut(cePath, shortcut)) {
            record.error = kErrorFileNotFound;
            return Finish(std::move(record), error);
        }
        record.opened = shortcut.target;
        // The caller's parameters replace the shortcut's own arguments; the two are not joined.
        record.arguments = parameters.empty() ? shortcut.arguments : std::u16string(parameters);
    }
    Open(record);
    return Finish(std::move(record), error);
}

// Returns a copy, so the caller can walk it while other threads append.
std::vector<ExecuteRecord> ExecuteLog()
{
    std::lock_guard lock(g_logMutex);
    return g_log;
}

void ClearExecuteLog()
{
    std::lock_guard lock(g_logMutex);
    g_log.clear();
}

} // namespace platform::shell
