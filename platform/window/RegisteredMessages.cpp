/*
 * Gives each name a message number through two layers: a map in memory and a table file shared
 * between processes. Number folds the name and looks in the map first; on a miss FromTable scans
 * the file under its lock and appends a line if the name is absent. A file line is the number in
 * hex, a space and the encoded name. Failure comes back as 0.
 */
#include "platform/window/RegisteredMessages.h"

#include "platform/fs/FileLock.h"
#include "platform/io/UniqueFd.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/window/WindowTable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform::window {
namespace {

// The table stays small; a longer file is not ours and is not read.
constexpr off_t kMaxTableBytes = 4 << 20;

// A name is stored as the hex of its UTF-16 units, so no name can break a line.
std::string Encode(const std::u16string &name)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Four digits per unit, highest first: u"a" (0x0061) becomes "0061".
    for (char16_t unit : name)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(unit >> shift) & 0xF];
    return out;
}

} // namespace

RegisteredMessages &RegisteredMessages::Instance()
{
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static RegisteredMessages *messages = new RegisteredMessages;
    return *messages;
}

UINT RegisteredMessages::Number(std::u16string_view name)
{
    if (name.empty())
        return 0;
    std::u16string folded = WindowTable::FoldCase(name);
    std::lock_guard lock(m_mutex);
    // Numbers belong to one runtime folder's table; after a change of generation the kept ones
    // could disagree with the new file.
    const unsigned generation = platform::fs::RuntimeFolderGeneration();
    if (generation != m_generation) {
        m_numbers.clear();
        m_generation = generation;
    }
    if (auto found = m_numbers.find(folded); found != m_numbers.end())
        return found->second;
    const UINT number = FromTable(folded);
    // A failure is not kept, so the next call for this name tries the file again.
    if (number != 0)
        m_numbers.emplace(std::move(folded), number);
    return number;
}

UINT RegisteredMessages::FromTable(const std::u16string &folded)
{
    std::string path;
    try {
        path = platform::fs::RuntimePath("messages");
    } catch (...) {
        return 0;
    }
    // Held until return, so that no other process can take the same number between the scan and
    // the append.
    const platform::io::UniqueFd table(platform::fs::OpenExclusive(path));
    if (!table)
        return 0;
    const int fd = table.Get();
    const off_t size = lseek(fd, 0, SEEK_END);
    std::string text;
    if (size > 0 && size <= kMaxTableBytes) {
        text.resize(static_cast<size_t>(size));
        if (pread(fd, text.data(), text.size(), 0) != size)
            text.clear();
    }
    const std::string wanted = Encode(folded);
    UINT highest = kFirstRegisteredMessage - 1;
    UINT number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break; // a line being written by a writer that died: ignored
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        // Parsing stops at the space. A number out of range neither matches nor raises the
        // highest.
        const unsigned long value = std::strtoul(line.c_str(), nullptr, 16);
        if (value < kFirstRegisteredMessage || value > kLastRegisteredMessage)
            continue;
        highest = std::max<UINT>(highest, static_cast<UINT>(value));
        if (line.compare(space + 1, std::string::npos, wanted) == 0)
            number = static_cast<UINT>(value);
    }
    // A new name gets the highest number plus one; once the last number is taken, new names get 0.
    if (number == 0 && highest < kLastRegisteredMessage && size <= kMaxTableBytes) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%04x ", highest + 1);
        const std::string line = prefix + wanted + "\n";
        // Appended after the last complete line, so a torn line of a dead writer is cut off.
        const off_t end = static_cast<off_t>(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        if (pwrite(fd, line.data(), line.size(), end) == static_cast<ssize_t>(line.size()) &&
            ftruncate(fd, end + static_cast<off_t>(line.size())) == 0)
            number = highest + 1;
    }
    return number;
}

} // namespace platform::window
