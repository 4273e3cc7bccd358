// Blocks big enough for a mapping of their own: reallocation keeps their bytes
// across every change of size, and they (only they) fault in huge pages, from
// their first byte.
#include "platform/script/Script.h"
#include "tests/support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>


namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

unsigned char Pattern(std::size_t i) { return static_cast<unsigned char>((i * 131 + i / 4093) % 251); }

void Fill(void *p, std::size_t bytes)
{
    auto *b = static_cast<unsigned char *>(p);
    for (std::size_t i = 0; i < bytes; ++i)
        b[i] = Pattern(i);
}

// The first byte that differs from the pattern, or `bytes` when none does.
std::size_t FirstWrong(const void *p, std::size_t bytes)
{
    const auto *b = static_cast<const unsigned char *>(p);
    for (std::size_t i = 0; i < bytes; ++i)
        if (b[i] != Pattern(i))
            return i;
    return bytes;
}

TEST(FastAllocatorTest, ReallocationKeepsTheBytesAcrossEverySize)
{
    // Into a block of its own, bigger, a little smaller (kept in place), much
    // smaller but still its own, and back into a shared segment.
    const std::size_t sizes[] = {1024, 20 * MiB, 40 * MiB, 30 * MiB, 17 * MiB, 4096, 0};
    std::size_t held = 0;
    void *p = nullptr;
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        if (size == 0) {
            fast_free(p);
            break;
        }
        p = fast_realloc(p, size);
        ASSERT_NE(p, nullptr);
        const std::size_t kept = held < size ? held : size;
        EXPECT_EQ(FirstWrong(p, kept), kept);
        Fill(p, size);
        held = size;
    }
}

#ifndef TRELIN_TEST_SANITIZER_HEAP
// The kernel's flags of the mapping that holds p ("hg": huge pages advised).
std::string MappingFlags(const void *p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= address && address < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + " ";
    }
    return {};
}

// Anonymous memory of the process, in KiB.
long AnonymousKiB()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Anonymous:", 0) == 0)
            return std::stol(line.substr(10));
    return -1;
}

TEST(FastAllocatorTest, FreedSmallBlocksPagesGoBackOnceCompacted)
{
    // Small blocks of several sizes, some of them kept throughout (as a running
    // program keeps some of what it made), so that the memory they lie in is still
    // in use when the rest is freed: a few, and one of every size in every few
    // kilobytes, which leaves no large stretch free but many whole pages.
    struct Case {
        std::size_t keepOneIn; // prime to the eight sizes, so that each size keeps some
    };
    for (const Case &c : {Case{499}, Case{61}}) {
        SCOPED_TRACE(c.keepOneIn);
        constexpr std::size_t kBlocks = 300000;
        std::vector<void *> kept, freed;
        kept.reserve(kBlocks / c.keepOneIn + 1);
        freed.reserve(kBlocks);
        const long before = AnonymousKiB();
        ASSERT_GT(before, 0);
        for (std::size_t i = 0; i < kBlocks; ++i) {
            void *p = fast_malloc(64 + (i % 8) * 32);
            ASSERT_NE(p, nullptr);
            std::memset(p, 1, 64);
            (i % c.keepOneIn == 0 ? kept : freed).push_back(p);
        }
        const long burst = AnonymousKiB() - before;
        ASSERT_GT(burst, 20 * 1024) << "the blocks should have taken tens of MiB";
        for (void *p : freed)
            fast_free(p);
        fast_compact();
        const long left = AnonymousKiB() - before;
        for (void *p : kept)
            fast_free(p);
        fast_compact();
        EXPECT_LT(left, burst / 2) << "KiB still resident of " << burst << " KiB taken, after the free and compaction";
    }
}

TEST(FastAllocatorTest, ABlockFreedAndTakenAgainFaultsNoPageAgainUntilCompacted)
{
    // A buffer made and freed again and again (a mail body's, a frame's) keeps its
    // pages between uses, in the heap and as a block of its own mapping: faulting
    // them in again each time cost a 1 MB mail body ten times its decoding. The
    // compaction gives them back.
    auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    for (const std::size_t bytes : {2 * MiB, 24 * MiB}) {
        SCOPED_TRACE(bytes);
        const long pages = long(bytes / 4096);
        auto use = [bytes] {
            void *p = fast_malloc(bytes);
            EXPECT_NE(p, nullptr);
            if (p)
                std::memset(p, 1, bytes);
            fast_free(p);
        };
        use();
        const long first = faults();
        use();
        EXPECT_LT(faults() - first, pages / 10) << "pages faulted in again, of " << pages;

        const long held = AnonymousKiB();
        fast_compact();
        EXPECT_GT(held - AnonymousKiB(), long(bytes / 1024) * 3 / 4) << "KiB given back by the compaction";
    }
}

TEST(FastAllocatorTest, OnlyBlocksOfTheirOwnMappingAreAdvisedHugePages)
{
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no transparent huge pages to advise";
    void *own = fast_malloc(24 * MiB);
    void *shared = fast_malloc(4 * MiB);
    void *grown = fast_realloc(fast_malloc(64), 18 * MiB);
    ASSERT_TRUE(own && shared && grown);
    EXPECT_NE(MappingFlags(static_cast<char *>(own) + 12 * MiB).find(" hg "), std::string::npos);
    EXPECT_NE(MappingFlags(static_cast<char *>(grown) + 9 * MiB).find(" hg "), std::string::npos);
    const std::string sharedFlags = MappingFlags(static_cast<char *>(shared) + 2 * MiB);
    EXPECT_FALSE(sharedFlags.empty());
    EXPECT_EQ(sharedFlags.find(" hg "), std::string::npos);
    fast_free(own);
    fast_free(shared);
    fast_free(grown);
}

TEST(FastAllocatorTest, BlocksOfTheirOwnMappingStartOnAHugePage)
{
    // Fresh, grown into one, and asked for with an alignment of its own.
    void *own = fast_malloc(21 * MiB);
    void *grown = fast_realloc(fast_malloc(64), 17 * MiB);
    void *aligned = ::operator new(20 * MiB, std::align_val_t(64));
    ASSERT_TRUE(own && grown && aligned);
    for (void *p : {own, grown, aligned})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (2 * MiB), 0u) << p;
    fast_free(own);
    fast_free(grown);
    ::operator delete(aligned, std::align_val_t(64));
}
#endif

} // namespace
