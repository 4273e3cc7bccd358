#pragma once
// A sequential generator over a vector of numbers, hosted by a bare node with a
// dispatcher of its own, whose items and headers are made by native handlers of
// the extension events. Groups start where the tens digit of the data changes.
#include "foundation/CThreadDispatcher.h"
#include "foundation/OutParam.h"
#include "platform/clock/Clock.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/Library.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/Node.h"
#include "tavra/include/Platform.h"
#include "tavra/include/VectorNotify.h"
#include "tests/support/TraceCollector.h"

#include <boost/intrusive_ptr.hpp>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace seqtest {

class TestHost : public tavra::IItemHost {
public:
    ~TestHost() override = default;

    void HostItem(tavra::Node *node) override
    {
        if (node && root.Attach(node))
            ++hosted;
    }
    void UnhostItem(tavra::Node *node) override
    {
        if (node && root.Detach(node))
            --hosted;
    }
    tavra::Vector3F GetViewport() override { return tavra::Vector3F(480.0f, 300.0f, 0.0f); }
    tavra::Node *GetHostObject() override { return &root; }
    void RequestUpdate() override {}
    CThreadDispatcher *GetDispatcher() override { return &dispatcher; }

    CThreadDispatcher dispatcher;
    tavra::Node root;
    int hosted = 0;
};

// Counts the items alive, so that tests see what was deleted and what was kept.
class CountedItem : public tavra::ComponentListItem {
public:
    explicit CountedItem(int *live) : m_live(live) { ++*m_live; }
    ~CountedItem() override { --*m_live; }

private:
    int *m_live;
};

struct Log {
    int live = 0;
    int made = 0;
    int headersMade = 0;
    int created = 0;
    int destroyed = 0;
    int headerCreated = 0;
    int headerDestroyed = 0;
    int groupCalls = 0;
    int sizeCalls = 0;
    bool headers = true;
    bool failCreation = false;
};

using Generator = tavra::SequentialItemGeneratorBase<int>;

inline void MakeNode(Log *log, const int &, out_param<tavra::IListItem *> item, out_param<bool> handled)
{
    if (log->failCreation)
        return;
    ++log->made;
    item.set(new CountedItem(&log->live));
    handled.set(true);
}

inline void MakeHeader(Log *log, const int &, out_param<tavra::IListItem *> item, out_param<bool> handled)
{
    ++log->headersMade;
    item.set(new CountedItem(&log->live));
    handled.set(true);
}

inline bool CanMakeHeaders(Log *log, out_param<bool> handled)
{
    handled.set(true);
    return log->headers;
}

inline int TensChange(Log *log, const int &data, const int &previous)
{
    ++log->groupCalls;
    return data / 10 != previous / 10 ? 1 : 0;
}

inline void OnCreated(Log *log, const int &, tavra::IListItem *) { ++log->created; }
inline void OnDestroyed(Log *log, tavra::IListItem *) { ++log->destroyed; }
inline void OnHeaderCreated(Log *log, const int &, tavra::IListItem *) { ++log->headerCreated; }
inline void OnHeaderDestroyed(Log *log, tavra::IListItem *) { ++log->headerDestroyed; }

class SeqListFixture {
public:
    SeqListFixture() : data(new VectorNotify<int>), library(new tavra::Library) { platform::clock::SetFake(true); }
    ~SeqListFixture()
    {
        if (generator && generator->IsInitialized())
            generator->Finalize();
        generator.reset();
        platform::clock::SetFake(false);
    }

    void Fill(std::initializer_list<int> values)
    {
        for (int v : values)
            data->push_back(v);
    }

    // A generator over the data; with headers, grouped by the tens digit.
    Generator &Make(bool withHeaders, bool initialize = true)
    {
        generator = std::make_unique<Generator>(data.get());
        Wire(*generator, withHeaders);
        if (initialize)
            generator->Initialize(&host, &platformObject, library.get());
        return *generator;
    }

    void Wire(Generator &g, bool withHeaders)
    {
        g.ExtendInternalCreateNode.Connect(&log, &MakeNode);
        g.ItemCreated.Connect(&log, &OnCreated);
        g.ItemDestroyed.Connect(&log, &OnDestroyed);
        g.HeaderCreated.Connect(&log, &OnHeaderCreated);
        g.HeaderDestroyed.Connect(&log, &OnHeaderDestroyed);
        if (withHeaders) {
            g.ExtendInternalCreateHeader.Connect(&log, &MakeHeader);
            g.ExtendCanCreateHeaders.Connect(&log, &CanMakeHeaders);
            g.ScriptGroupFunction.Connect(&log, &TensChange);
        }
    }

    void CatchAsserts() { traces.emplace(); }
    bool Asserted(const std::u16string &expression) const { return traces && traces->Contains(expression); }

    // "H<data>" for a header, "I<data>" for an item, in realised order; entries
    // outside the window carry "~", entries with an item "+".
    static std::string Describe(Generator &g)
    {
        std::string text;
        for (int ri = 0; ri < g.GetRealizedItemCount(); ++ri) {
            if (!text.empty())
                text += ' ';
            if (ri < g.GetHeadIndex() || ri > g.GetTailIndex())
                text += '~';
            text += g.IsRealizedItemAHeader(ri) ? 'H' : 'I';
            const int *value = g.GetDataByRealizedIndex(ri);
            text += value ? std::to_string(*value) : "?";
        }
        return text;
    }
    std::string Describe() { return Describe(*generator); }

    // Grows the window at the tail until it answers false; the number of steps.
    int WalkTail()
    {
        int steps = 0;
        while (generator->MoveNextTail())
            ++steps;
        return steps;
    }

    void RealizeWindow()
    {
        for (int ri = generator->GetHeadIndex(); ri <= generator->GetTailIndex(); ++ri)
            generator->GetItem(ri);
    }

    // One pass of the movie's dispatcher: a queued slice re-posts itself until the
    // list has been still long enough, so the queue is never run dry here.
    void Pass(int passes = 1)
    {
        for (int i = 0; i < passes; ++i)
            host.dispatcher.ProcessOne();
    }

    // Lets the list be still for longer than the idle delay, then runs one pass.
    void Idle(int milliseconds = 1001)
    {
        platform::clock::AdvanceFake(static_cast<int64_t>(milliseconds) * 1000000);
        Pass();
    }

    Log log;
    boost::intrusive_ptr<VectorNotify<int>> data;
    TestHost host;
    tavra::Platform platformObject;
    boost::intrusive_ptr<tavra::Library> library;
    std::unique_ptr<Generator> generator;
    // The engine's traces once the test catches them.
    std::optional<testsupport::TraceCollector> traces;
};

} // namespace seqtest
