// The heap set up for the start: large blocks from it, and huge pages asked for
// where the system gives them on request. Runs in a process of its own (test.cmake):
// it changes the process's allocator for good.
#include "platform/process/StartHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Mapping {
    std::uintptr_t start = 0, end = 0;
    std::string flags; // the kernel's VmFlags
};

// The heap's mapping that holds `address`, from the process's smaps.
bool HeapMappingOf(const void *address, Mapping &found)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long low = 0, high = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &low, &high) == 2 && line.find(" rw") != std::string::npos) {
            inside = line.find("[heap]") != std::string::npos && low <= at && at < high;
            if (inside) {
                found.start = low;
                found.end = high;
            }
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            found.flags = line;
            return true;
        }
    }
    return false;
}

std::string HugePagePolicy()
{
    std::ifstream policy("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(policy, text);
    return text;
}

TEST(StartHeap, LargeBlocksComeFromAHeapThatAsksForHugePages)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
#endif
    platform::process::PrepareStartHeap();
    // A block of the driver's size: from the heap rather than a mapping of its own.
    constexpr std::size_t kSize = std::size_t(3) << 20;
    void *volatile block = std::malloc(kSize);
    ASSERT_NE(block, nullptr);
    Mapping heap;
    ASSERT_TRUE(HeapMappingOf(block, heap)) << "a 3 MiB block outside the heap";
    // Huge pages cover the heap from its first 2 MiB boundary on: the block's last
    // byte lies past it.
    ASSERT_TRUE(HeapMappingOf(static_cast<char *>(block) + kSize - 1, heap));
    if (HugePagePolicy().find("[madvise]") != std::string::npos) {
        std::istringstream words(heap.flags);
        std::string word;
        bool huge = false;
        while (words >> word)
            huge = huge || word == "hg";
        EXPECT_TRUE(huge) << heap.flags;
    }
    std::free(block);
}

} // namespace
