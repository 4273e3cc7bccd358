#pragma once
// Which executable here stands for a program of the phone. A name is looked up,
// without regard to case, first as given ("\Windows\tmail.exe"), then by its file
// name ("tmail.exe"), then without ".exe", each against the mapped names and their
// file names; a mapped target is a device path or an absolute host path. A name the table does not map is taken as a device path (a
// name without a folder lies in "\Windows\") and runs when it is an executable
// file inside the device root, with or without its ".exe".
//
// The table holds what is mapped by code (Map) and the lines of the device root's
// "\Windows\programs.txt": "<phone name><TAB><target>", "#" starting a comment.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/io/UniqueFd.h"

namespace platform::process {

class ProgramTable {
public:
    static ProgramTable &Instance();

    // Adds or replaces one mapping of this process.
    void Map(std::u16string_view phoneName, std::u16string_view target);
    void Unmap(std::u16string_view phoneName);

    // The host executable for the name; empty when nothing executable stands for it.
    std::string Resolve(std::u16string_view program) const;
    // The same, open (close-on-exec) as it was checked, to be started from the
    // descriptor; no descriptor, and `executable` empty, when nothing runs, with
    // `why` saying what stands there when a file does (a link out of the root, a
    // FIFO, a file cut short), empty when none.
    io::UniqueFd Open(std::u16string_view program, std::string &executable, std::string &why) const;

    // The target of the first line of a table file's text whose phone name,
    // folded, is `folded` or has it as its file name; empty when none has.
    static std::u16string FindInTable(std::string_view table, std::u16string_view folded);

private:
    ProgramTable() = default;
    std::u16string Lookup(std::u16string_view folded) const;

    mutable std::mutex m_mutex;
    std::map<std::u16string, std::u16string> m_mapped; // by folded phone name
};

} // namespace platform::process
