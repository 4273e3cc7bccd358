/*
 * Checks intrusive reference counting through boost::intrusive_ptr, and the order in which
 * scoped_ptr stores a new object and deletes the old one. Tracked and Plain report their
 * destruction to a counter or log that the test body owns, so the result can still be read after
 * the object is gone.
 */
#include "foundation/RefCounted.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/ScopedPtr.h"

namespace {

struct Tracked : RefCounted {
    explicit Tracked(int *deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int *deaths;
};

TEST(RefCounted, LastReleaseDeletesOnce)
{
    int deaths = 0;
    Tracked *raw = new Tracked(&deaths);
    // A new object starts at 0, so the first intrusive_ptr takes it to 1 and becomes its owner.
    EXPECT_EQ(raw->GetRefCount(), 0);
    {
        boost::intrusive_ptr<Tracked> a(raw);
        EXPECT_EQ(raw->GetRefCount(), 1);
        {
            boost::intrusive_ptr<Tracked> b = a;
            EXPECT_EQ(raw->GetRefCount(), 2);
        }
        EXPECT_EQ(raw->GetRefCount(), 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounted, AssigningAPointerToItselfKeepsTheObject)
{
    int deaths = 0;
    boost::intrusive_ptr<Tracked> p(new Tracked(&deaths));
    boost::intrusive_ptr<Tracked> &alias = p;
    // With one reference held, releasing before adding would take the count from 1 to 0 and delete
    // the object being assigned.
    p = alias;
    EXPECT_EQ(p->GetRefCount(), 1);
    p = p.get();
    EXPECT_EQ(p->GetRefCount(), 1);
    EXPECT_EQ(deaths, 0);
    p = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounted, CopyOfAnObjectStartsUnreferenced)
{
    int deaths = 0;
    boost::intrusive_ptr<Tracked> p(new Tracked(&deaths));
    // The copy lives on the stack, so it must not inherit the count of 1: no pointer holds it, and
    // a last release would delete it.
    Tracked copy(*p);
    EXPECT_EQ(copy.GetRefCount(), 0);
    copy = *p;
    EXPECT_EQ(copy.GetRefCount(), 0);
    EXPECT_EQ(p->GetRefCount(), 1);
}

TEST(RefCounted, CountsAreSafeAcrossThreads)
{
    int deaths = 0;
    boost::intrusive_ptr<Tracked> shared(new Tracked(&deaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                // Each thread's lambda holds a reference of its own, so the count cannot reach 0
                // inside the loop. A lost update among the 160000 pairs of add and release would
                // show in the final count.
                boost::intrusive_ptr<Tracked> copy = shared;
                copy.reset();
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared.reset();
    EXPECT_EQ(deaths, 1);
}

// A class without a virtual destructor, held by its exact type.
struct Plain {
    explicit Plain(std::vector<int> *log, int id, const lodrin::scoped_ptr<Plain> *holder = nullptr)
        : log(log), id(id), holder(holder) {}
    ~Plain()
    {
        log->push_back(id);
        if (holder)
            log->push_back(holder->get() ? holder->get()->id : 0);
    }
    std::vector<int> *log;
    int id;
    const lodrin::scoped_ptr<Plain> *holder;
};

TEST(ScopedPtr, StoresTheNewObjectBeforeDeletingTheOld)
{
    std::vector<int> log;
    {
        lodrin::scoped_ptr<Plain> p;
        // This object knows the pointer that holds it, so on the next reset its destructor logs
        // its own id, 1, and then the id it finds there, 2.
        p.reset(new Plain(&log, 1, &p));
        p.reset(new Plain(&log, 2));
        // The old object's destructor already saw the new one in the pointer.
        EXPECT_EQ(log, (std::vector<int>{1, 2}));
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 2}));
}

} // namespace
