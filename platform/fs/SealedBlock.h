#pragma once
// A small block of memory shared by every process that opens one file (its
// anchor), which nobody can cut: the block is an unnamed memory file sealed
// against shrinking, so a mapping of it never faults, whatever is done to the
// anchor (a file of the device root, which a copy over the root may cut).
//
// The processes find the block through a table in the anchor: each one that
// joins notes its process id and its descriptor of the block there, and the next
// one opens the block through /proc from any process of the table that still
// holds it (checked: sealed, of the block's size, made for this anchor). When
// none does, or the table was cut, a new block is made: its contents start
// afresh, so what it holds must be something the anchor can also tell (read
// with pread) or that may start again. The caller holds the anchor's flock
// while it joins.
#include "platform/io/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::fs {

class SealedBlock {
public:
    static constexpr std::size_t kSize = 4096;
    // The table's place in the anchor and its size in bytes.
    static constexpr std::uint64_t kTableSize = 16 * 8;

    // Joins (or makes) the block of the anchor open as `anchor`, its table at
    // `tableAt`; null when no block can be had (the caller then does without).
    static std::unique_ptr<SealedBlock> Join(int anchor, std::uint64_t tableAt);
    ~SealedBlock();
    SealedBlock(const SealedBlock &) = delete;
    SealedBlock &operator=(const SealedBlock &) = delete;

    // kDataSize bytes past the block's own header, zero in a block just made.
    void *Data() const { return m_data; }
    static constexpr std::size_t kDataSize = kSize - 64;
    // Whether this process made the block (else it joined one).
    bool Made() const { return m_made; }

private:
    SealedBlock(io::UniqueFd memory, void *mapped, bool made);

    io::UniqueFd m_memory; // kept open: others open the block through it
    void *m_mapped;
    void *m_data;
    bool m_made;
};

} // namespace platform::fs
