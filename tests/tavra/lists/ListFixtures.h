/*
 * Gives list tests the surroundings a layout or generator expects, without a played movie. The
 * host attaches items to a plain group and counts its dispatcher's wake signals, so a test decides
 * when posted slices run. The number generator leans on the shared generator base, while the
 * sequential one keeps its own run of consecutive collection indexes with a head-to-tail window
 * inside it. Moving the window lengthens the run, and asking for an item makes it and hands it to
 * the host. Resetting unhosts items through that host, so the host must outlive an initialised
 * generator or the generator must be finalised first.
 */
#pragma once
// Small stand-ins shared by the list tests: a host that records what it hosts
// and runs its own dispatcher, a generator over numbers that makes plain list
// items, and a sequential generator with fixed per-entry heights.
#include "foundation/CThreadDispatcher.h"
#include "platform/clock/Clock.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/Group.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/Library.h"
#include "tavra/include/Platform.h"
#include "tavra/include/VectorNotify.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace liststest {

using tavra::IListItem;
using tavra::Node;
using tavra::Vector3F;

// Runs whatever was posted before the call, as a movie pass does.
inline int RunPosted(CThreadDispatcher &dispatcher, int queued)
{
    for (int i = 0; i < queued; ++i)
        dispatcher.ProcessOne();
    return queued;
}

class FakeHost : public tavra::IItemHost {
public:
    // One wake signal is counted as one posted slice, so m_posted is the number of ProcessOne
    // calls still owed. The lambda holds this, so the host must stay at its address while the
    // dispatcher can signal.
    FakeHost() { m_dispatcher.GetWakeSignal().connect([this] { ++m_posted; }); }
    ~FakeHost() override
    {
        // Hosted items belong to their generator.
        std::vector<Node *> children = m_object.GetChildren();
        // Walks the copy taken above, because each Detach changes the group's own list.
        for (Node *child : children)
            m_object.Detach(child);
    }

    void HostItem(Node *node) override
    {
        if (node)
            m_object.Attach(node);
    }
    void UnhostItem(Node *node) override
    {
        if (node)
            m_object.Detach(node);
    }
    Vector3F GetViewport() override { return viewport; }
    Node *GetHostObject() override { return &m_object; }
    void RequestUpdate() override { ++updateRequests; }
    CThreadDispatcher *GetDispatcher() override { return &m_dispatcher; }

    // Runs the slices posted so far (not those they post themselves).
    void RunDispatcher()
    {
        // The count is taken and zeroed before any slice runs, so a slice that posts again counts
        // towards the next call. With two posted and one of them posting again, this call runs two
        // and Posted() then gives 1.
        const int queued = m_posted;
        m_posted = 0;
        RunPosted(m_dispatcher, queued);
    }
    int Posted() const { return m_posted; }
    size_t HostedCount() const { return m_object.GetChildren().size(); }
    bool Hosts(Node *node) const
    {
        const auto &children = m_object.GetChildren();
        return std::find(children.begin(), children.end(), node) != children.end();
    }

    // What a generator is initialised with besides its host: real objects, so that
    // whatever a generator reaches of them behaves as it would in a movie.
    tavra::Platform *GetPlatform() { return &m_platform; }
    // The pointer is borrowed: m_library keeps the reference for as long as the host lives.
    tavra::Library *GetLibrary() { return m_library.get(); }

    Vector3F viewport{480.0f, 300.0f, 0.0f};
    int updateRequests = 0;

private:
    tavra::Platform m_platform;
    boost::intrusive_ptr<tavra::Library> m_library{new tavra::Library};
    tavra::Group m_object;
    CThreadDispatcher m_dispatcher;
    int m_posted = 0;
};

// Items named after the element they were made for; counts what it makes.
class NumberGenerator : public tavra::ItemGeneratorBase<int> {
public:
    explicit NumberGenerator(ICollection<int> *collection) : ItemGeneratorBase<int>(collection) {}
    ~NumberGenerator() override
    {
        // Cleaning up here matters because virtual calls still reach this class's DestroyItem.
        // From the base destructor they no longer would, and destroyed would miss those items.
        if (IsInitialized())
            Finalize();
        else
            Reset();
    }

    lodrin::SwigScriptObject CreateScriptObject() override { return {}; }

    bool head = false;
    bool tail = false;
    int made = 0;
    int destroyed = 0;

protected:
    // The element is not read: ordinary, head and tail items all come from Make, so made counts
    // the three kinds together.
    IListItem *CreateItem(const int *) override { return Make(); }
    void DestroyItem(IListItem *item) override
    {
        ++destroyed;
        ItemGeneratorBase<int>::DestroyItem(item);
    }
    bool HasHeadItem() override { return head; }
    IListItem *CreateHeadItem() override { return Make(); }
    bool HasTailItem() override { return tail; }
    IListItem *CreateTailItem() override { return Make(); }

private:
    IListItem *Make()
    {
        ++made;
        return new tavra::ComponentListItem;
    }
};

// Element i holds the value i, so value and position agree; a count of zero gives an empty
// collection.
inline boost::intrusive_ptr<VectorNotify<int>> Numbers(int count)
{
    boost::intrusive_ptr<VectorNotify<int>> numbers(new VectorNotify<int>);
    for (int i = 0; i < count; ++i)
        numbers->push_back(i);
    return numbers;
}

// A sequential generator over a count of entries with fixed heights. Entries
// outside the window stay realised (nothing is cleaned up), which is what a
// still-moving list looks like.
class FakeSequentialGenerator : public tavra::ISequentialItemGenerator {
public:
    explicit FakeSequentialGenerator(int count) : m_count(count) {}
    ~FakeSequentialGenerator() override { Reset(); }

    int GetCount() override { return m_count; }
    bool GetForceImmediateCleanup() override { return false; }
    void SetForceImmediateCleanup(bool) override {}
    void HintDelayVirtualization() override {}
    void HintEnableVirtualization() override {}
    int GetMaximumItemsPendingCleanup() override { return 10; }
    void SetMaximumItemsPendingCleanup(int) override {}
    int GetCleanupIdleDelay() override { return 1000; }
    void SetCleanupIdleDelay(int) override {}
    bool IsInitialized() override { return m_initialized; }
    void Initialize(tavra::IItemHost *host, tavra::Platform *, tavra::Library *) override
    {
        // The host is borrowed, and the platform and library are not kept.
        m_host = host;
        m_initialized = true;
    }
    void Finalize() override
    {
        // Reset has to come before m_host is cleared, since it needs the host to unhost each item
        // it deletes.
        Reset();
        m_host = nullptr;
        m_initialized = false;
    }

    void SetStartIndex(int index) override
    {
        // The old run goes first, then a single entry without an item starts the new one. An index
        // out of range, such as 10 of 10, leaves the run empty, and then neither end can move
        // outwards.
        Reset();
        if (index >= 0 && index < m_count)
            m_run.push_back({index, nullptr});
    }
    bool HasPreviousHead() override { return !m_run.empty() && (m_head > 0 || m_run.front().index > 0); }
    bool HasNextTail() override
    {
        // The tail can move onto an entry already in the run or onto one still to be added. With a
        // count of 5, a run of 3 and 4 and the tail at 1, both tests fail.
        return !m_run.empty() && (m_tail + 1 < static_cast<int>(m_run.size()) || m_run.back().index + 1 < m_count);
    }
    bool MovePreviousHead() override
    {
        if (!HasPreviousHead())
            return false;
        if (m_head > 0) {
            --m_head;
        } else {
            // Inserting at the front shifts every realized index by one. The head stays 0 and now
            // means the new entry, while the tail moves to keep its own: run 5 6 with tail 1
            // becomes 4 5 6 with tail 2.
            m_run.insert(m_run.begin(), {m_run.front().index - 1, nullptr});
            ++m_tail;
        }
        return true;
    }
    bool MoveNextTail() override
    {
        if (!HasNextTail())
            return false;
        // The run grows when the tail stands on its last entry; otherwise an entry left behind by
        // MovePreviousTail is used again.
        if (m_tail + 1 == static_cast<int>(m_run.size()))
            m_run.push_back({m_run.back().index + 1, nullptr});
        ++m_tail;
        return true;
    }
    bool MoveNextHead() override
    {
        // The head never passes the tail, so a window over a filled run keeps at least one entry.
        // The entry left behind stays in the run with its item.
        if (m_head >= m_tail)
            return false;
        ++m_head;
        return true;
    }
    bool MovePreviousTail() override
    {
        if (m_tail <= m_head)
            return false;
        --m_tail;
        return true;
    }
    void Reset() override
    {
        // Each item is unhosted before it is deleted, or the host's group would keep a pointer to
        // a dead node. Entries never asked for have no item and are passed over.
        for (Entry &entry : m_run) {
            if (entry.item) {
                if (m_host)
                    m_host->UnhostItem(entry.item->GetNode());
                delete entry.item->GetNode();
            }
        }
        m_run.clear();
        m_head = m_tail = 0;
        m_selected = -1;
        ++resets;
    }
    int GetHeadIndex() override { return m_head; }
    int GetTailIndex() override { return m_tail; }
    int GetRealizedItemCount() override { return static_cast<int>(m_run.size()); }
    int RealizedIndexToCollectionIndex(int ri) override { return m_run[static_cast<size_t>(ri)].index; }
    IListItem *GetItem(int ri) override
    {
        Entry &entry = m_run[static_cast<size_t>(ri)];
        // Made at the first request and returned again afterwards. Without a host the item is
        // still made, but attached nowhere.
        if (!entry.item) {
            entry.item = new tavra::ComponentListItem;
            if (m_host)
                m_host->HostItem(entry.item->GetNode());
        }
        return entry.item;
    }
    bool IsRealizedItemAHeader(int) override { return false; }
    int GetRealizedIndexForItem(tavra::Asset *asset) override
    {
        // Compares with the item's own node, so an asset deeper inside an item gives -1.
        for (size_t i = 0; i < m_run.size(); ++i)
            if (m_run[i].item && m_run[i].item->GetNode() == asset)
                return static_cast<int>(i);
        return -1;
    }
    IListItem *GetChildNodeFromObject(tavra::Asset *asset) override
    {
        const int ri = GetRealizedIndexForItem(asset);
        return ri >= 0 ? m_run[static_cast<size_t>(ri)].item : nullptr;
    }
    Vector3F GetRealizedItemSize(int ri, const Vector3F &, const Vector3F &itemSize, const Vector3F &) override
    {
        // Heights are keyed by collection index, not realized index: in a run starting at 5,
        // realized index 1 looks up 6. Only y is replaced; without an entry the given size stands.
        const int index = m_run[static_cast<size_t>(ri)].index;
        auto at = heights.find(index);
        Vector3F size = itemSize;
        if (at != heights.end())
            size.y = at->second;
        return size;
    }
    void SelectRealizedIndex(int ri) override { m_selected = ri; }
    bool SelectObject(tavra::Asset *asset) override
    {
        const int ri = GetRealizedIndexForItem(asset);
        if (ri < 0)
            return false;
        m_selected = ri;
        return true;
    }
    int GetSelectedIndex() override { return m_selected; }
    bool GetRecycleItems() override { return false; }
    void SetRecycleItems(bool) override {}
    bool GetRecycleHeaders() override { return false; }
    void SetRecycleHeaders(bool) override {}
    lodrin::SwigScriptObject CreateScriptObject() override { return {}; }

    // Collection indexes from head to tail.
    std::vector<int> Window() const
    {
        std::vector<int> window;
        // The size test covers an empty run, where head and tail are both 0 and entry 0 does not
        // exist.
        for (int i = m_head; i <= m_tail && i < static_cast<int>(m_run.size()); ++i)
            window.push_back(m_run[static_cast<size_t>(i)].index);
        return window;
    }
    Node *NodeAt(int ri) { return GetItem(ri)->GetNode(); }

    std::map<int, float> heights;
    int resets = 0;

private:
    struct Entry {
        int index;
        IListItem *item;
    };

    int m_count;
    bool m_initialized = false;
    tavra::IItemHost *m_host = nullptr;
    // Collection indexes rise by one from entry to entry; m_head and m_tail are positions in this
    // run, both inclusive.
    std::vector<Entry> m_run;
    int m_head = 0;
    int m_tail = 0;
    int m_selected = -1;
};

} // namespace liststest
