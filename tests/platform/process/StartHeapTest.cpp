// The heap set up for the start: large blocks from it, its growth ahead put in place
// while the program starts, and given back after. Runs in a process of its own
// (test.cmake): it changes the process's allocator for good.
#include "platform/process/StartHeap.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The resident kibibytes of the heap's mappings, and whether `address` is in one.
std::size_t HeapResidentKib(const void *address, bool &inside)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool heap = false;
    std::size_t kib = 0;
    inside = false;
    while (std::getline(smaps, line)) {
        unsigned long low = 0, high = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &low, &high) == 2 && line.find(" rw") != std::string::npos) {
            heap = line.find("[heap]") != std::string::npos;
            inside = inside || (heap && low <= at && at < high);
        } else if (heap && line.rfind("Rss:", 0) == 0) {
            kib += std::strtoul(line.c_str() + 4, nullptr, 10);
        }
    }
    return kib;
}

// Whether the system puts a range's pages in place on request (Linux 5.14 on).
bool PopulatesOnRequest()
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    void *probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool done = probe != MAP_FAILED && madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    if (probe != MAP_FAILED)
        munmap(probe, page);
    return done;
}

TEST(StartHeap, LargeBlocksComeFromAHeapGrownAheadAndGivenBack)
{
    if (!platform::process::kStartHeapPrepared)
        GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
    bool inside = false;
    const std::size_t before = HeapResidentKib(nullptr, inside);
    platform::process::PrepareStartHeap();
    // A block of the driver's size: from the heap rather than a mapping of its own.
    void *volatile block = std::malloc(std::size_t(3) << 20);
    ASSERT_NE(block, nullptr);
    HeapResidentKib(block, inside);
    EXPECT_TRUE(inside) << "a 3 MiB block outside the heap";
    std::free(block);

    if (PopulatesOnRequest()) {
        // The growth ahead comes into place by itself, nothing having written it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::size_t resident = 0;
        while ((resident = HeapResidentKib(nullptr, inside)) < before + 3 * 1024 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(resident, before + 3 * 1024) << "KiB resident in the heap";
    }

    // Trimmed, the heap gives the growth ahead back: it ends lower by most of it.
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    platform::process::TrimHeap();
    const auto trimmed = reinterpret_cast<std::uintptr_t>(sbrk(0));
    EXPECT_LE(trimmed + (std::uintptr_t(3) << 20), end) << "given back: " << (end - trimmed) / 1024 << " KiB";
}

// After the start, what the driver takes and frees at the top of the heap in each
// frame stays there for the next one: a buffer of a few MiB, or the tens of MiB of
// binned drawing state a busy page (a thousand sprites) makes in blocks of a MiB. A
// heap cut back at every such free and grown again at the next frame costs its page
// faults in every frame. Only the explicit trim gives it back.
TEST(StartHeap, AFrameBufferFreedAtTheTopStaysUntilTheTrim)
{
    if (!platform::process::kStartHeapPrepared)
        GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
    const std::size_t threads = testsupport::ThreadCount();
    platform::process::PrepareStartHeap();
    platform::process::TrimHeap();
    EXPECT_EQ(testsupport::ThreadCount(), threads) << "the growth ahead's thread outlived the trim";
    struct Frame {
        int blocks;
        std::size_t size;
    } frames[] = {
        {1, std::size_t(1200) << 10},
        {1, std::size_t(3) << 20},
        {48, std::size_t(1) << 20},
    };
    for (const Frame &shape : frames) {
        SCOPED_TRACE(std::to_string(shape.blocks) + " x " + std::to_string(shape.size));
        for (int frame = 0; frame < 3; ++frame) {
            std::vector<void *> blocks;
            for (int i = 0; i < shape.blocks; ++i) {
                void *buffer = std::malloc(shape.size);
                ASSERT_NE(buffer, nullptr);
                std::memset(buffer, frame, shape.size);
                blocks.push_back(buffer);
            }
            const auto grown = reinterpret_cast<std::uintptr_t>(sbrk(0));
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
                std::free(*block);
            const auto freed = reinterpret_cast<std::uintptr_t>(sbrk(0));
            EXPECT_EQ(freed, grown) << "cut back by " << (grown - freed) / 1024 << " KiB at the free of frame " << frame;
        }
    }
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    platform::process::TrimHeap();
    const auto trimmed = reinterpret_cast<std::uintptr_t>(sbrk(0));
    EXPECT_LE(trimmed + (std::uintptr_t(2) << 20), end) << "given back: " << (end - trimmed) / 1024 << " KiB";
}

} // namespace
