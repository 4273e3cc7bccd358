/*
 * Finds the folder above the one this library lies in, and judges from an open descriptor whether
 * an ELF file can be mapped whole. The folder is worked out once and kept. The check goes from
 * file size to ELF header to program headers, and reads with pread, so the descriptor's offset
 * does not move.
 */
#include "platform/process/LoadableFile.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::process {

const std::string &ProgramsFolder()
{
    static const std::string folder = [] {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<void *>(&ProgramsFolder), &self) || !self.dli_fname)
            return std::string();
        std::unique_ptr<char, void (*)(void *)> real(realpath(self.dli_fname, nullptr), std::free);
        std::string path = real ? real.get() : "";
        // Cuts the file name, then its folder: "/opt/app/lib/x.so" gives "/opt/app". "/lib/x.so"
        // gives an empty path, as the root itself is never an answer.
        for (int up = 0; up < 2 && !path.empty(); ++up) {
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
        }
        return path;
    }();
    return folder;
}

std::string WhyNotLoadable(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return "cannot be read";
    const auto size = static_cast<std::uint64_t>(info.st_size);
    ElfW(Ehdr) header{};
    if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "no ELF header";
    if (header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return "not built for this system";
    // At most 65,535 headers of 56 bytes: the table is read whole.
    const std::uint64_t tableBytes = std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    // Subtracts instead of adding, since a huge offset could wrap the sum. With size 1000 and
    // offset 900, a table of 112 bytes exceeds the 100 left.
    if (header.e_phoff > size || tableBytes > size - header.e_phoff)
        return "cut short: its program headers lie past its end";
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (tableBytes != 0 && ::pread(fd, segments.data(), tableBytes, static_cast<off_t>(header.e_phoff)) !=
                               static_cast<ssize_t>(tableBytes))
        return "cannot be read";
    // Compares p_filesz, not p_memsz: zero-filled memory beyond the file's bytes is no sign of a
    // cut.
    for (const ElfW(Phdr) & segment : segments)
        if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return "cut short: a loaded segment ends at byte " +
                   std::to_string(std::uint64_t(segment.p_offset) + segment.p_filesz) + " of " + std::to_string(size);
    return {};
}

} // namespace platform::process
