#include "platform/fs/SealedBlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

namespace {

constexpr std::uint32_t kMagic = 0x54525342; // "TRSB"
constexpr std::uint32_t kVersion = 1;
constexpr unsigned kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

// The block's first bytes: what it is, and which anchor it was made for.
struct Header {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint64_t device;
    std::uint64_t inode;
};

struct Holder {
    std::int32_t pid;
    std::int32_t fd;
};

constexpr std::size_t kHolders = SealedBlock::kTableSize / sizeof(Holder);

// Whether `memory` is a block made for the anchor `about` describes, sealed so
// that nobody can cut it.
bool IsBlockOf(int memory, const struct stat &about)
{
    struct stat info;
    if (::fstat(memory, &info) != 0 || !S_ISREG(info.st_mode) || std::size_t(info.st_size) != SealedBlock::kSize)
        return false;
    const int seals = ::fcntl(memory, F_GET_SEALS);
    if (seals < 0 || (unsigned(seals) & kSeals) != kSeals)
        return false;
    Header header{};
    return io::UniqueFd::ReadUpToAt(memory, &header, sizeof header, 0) == long(sizeof header) &&
           header.magic == kMagic && header.version == kVersion && header.device == std::uint64_t(about.st_dev) &&
           header.inode == std::uint64_t(about.st_ino);
}

// The block through a holder's descriptor, when that holder still has it.
io::UniqueFd OpenHeld(const Holder &holder, const struct stat &about)
{
    if (holder.pid <= 0 || holder.fd < 0)
        return io::UniqueFd();
    const std::string path = "/proc/" + std::to_string(holder.pid) + "/fd/" + std::to_string(holder.fd);
    io::UniqueFd memory(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (memory && !IsBlockOf(memory.Get(), about))
        memory.Reset();
    return memory;
}

io::UniqueFd MakeBlock(const struct stat &about)
{
    io::UniqueFd memory(::memfd_create("trelin-sealed-block", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memory || ::ftruncate(memory.Get(), SealedBlock::kSize) != 0)
        return io::UniqueFd();
    const Header header{kMagic, kVersion, std::uint64_t(about.st_dev), std::uint64_t(about.st_ino)};
    if (!io::UniqueFd::WriteAllAt(memory.Get(), &header, sizeof header, 0) ||
        ::fcntl(memory.Get(), F_ADD_SEALS, kSeals) != 0)
        return io::UniqueFd();
    return memory;
}

} // namespace

std::unique_ptr<SealedBlock> SealedBlock::Join(int anchor, std::uint64_t tableAt)
{
    struct stat about;
    if (::fstat(anchor, &about) != 0)
        return nullptr;
    // A table cut short reads as empty places.
    Holder holders[kHolders] = {};
    io::UniqueFd::ReadUpToAt(anchor, holders, sizeof holders, tableAt);
    // A place is taken again when it leads to no block of this anchor: its
    // process is gone, or no longer holds the block there.
    io::UniqueFd memory;
    bool free[kHolders] = {};
    for (std::size_t i = 0; i < kHolders; ++i) {
        io::UniqueFd held = OpenHeld(holders[i], about);
        free[i] = !held;
        if (held && !memory)
            memory = std::move(held);
    }
    const bool made = !memory;
    if (made)
        memory = MakeBlock(about);
    if (!memory)
        return nullptr;
    void *mapped = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, memory.Get(), 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const Holder self{std::int32_t(::getpid()), memory.Get()};
    for (std::size_t i = 0; i < kHolders; ++i)
        if (free[i]) {
            io::UniqueFd::WriteAllAt(anchor, &self, sizeof self, tableAt + i * sizeof(Holder));
            break;
        }
    return std::unique_ptr<SealedBlock>(new SealedBlock(std::move(memory), mapped, made));
}

SealedBlock::SealedBlock(io::UniqueFd memory, void *mapped, bool made)
    : m_memory(std::move(memory)), m_mapped(mapped), m_data(static_cast<char *>(mapped) + 64), m_made(made)
{}

SealedBlock::~SealedBlock()
{
    ::munmap(m_mapped, kSize);
}

} // namespace platform::fs
