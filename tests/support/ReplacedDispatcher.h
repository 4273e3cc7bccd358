#pragma once
// A dispatcher that ends and is followed by a new one at the very same address, as
// the memory of a dispatcher that has gone may be reused. What an object kept of
// the first one must never reach the second: neither its posts nor its cancels.
#include <atomic>
#include <new>

#include "foundation/CThreadDispatcher.h"

class ReplacedDispatcher {
public:
    ReplacedDispatcher() : m_current(new (m_storage) CThreadDispatcher) {}
    ~ReplacedDispatcher() { m_current->~CThreadDispatcher(); }
    ReplacedDispatcher(const ReplacedDispatcher &) = delete;
    ReplacedDispatcher &operator=(const ReplacedDispatcher &) = delete;

    CThreadDispatcher &Get() { return *m_current; }

    // Ends the dispatcher and makes the next one in its place, counting the posts
    // that reach it.
    void Replace()
    {
        m_current->~CThreadDispatcher();
        m_current = new (m_storage) CThreadDispatcher;
        m_current->GetWakeSignal().connect([this] { m_reached.fetch_add(1); });
    }
    int PostsReachingTheNextOne() const { return m_reached.load(); }

private:
    alignas(CThreadDispatcher) unsigned char m_storage[sizeof(CThreadDispatcher)];
    CThreadDispatcher *m_current;
    std::atomic<int> m_reached{0};
};
