// One update pass of a scene clip over 1,000 and 10,000 group nodes (a parent
// per ten nodes, nine children each), still and with every node's "Position"
// keyframed, so that each pass rebuilds every local and world transform.
// "per_node" is the pass time divided by the node count.
//
// BM_UpdatePassGrowth gives the goal's figure, the 10,000-node per-node cost over
// the 1,000-node one, from interleaved rounds of one run (InterleavedRounds.h). A
// 1,000-node scene passed again and again stays in the processor's caches while
// 10,000 nodes (several kilobytes of node, properties and keyframes a ten) do not,
// so that ratio would measure the cache, not how the pass grows with its scene.
// Each sample of the small side therefore passes ten different 1,000-node scenes
// once each: both sides then touch 10,000 nodes' memory a sample, and what differs
// is only the size of the scene a pass walks.
#include "foundation/Fixed.h"
#include "tavra/include/Group.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector3.h"
#include "bench/InterleavedRounds.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using lodrin::fixed;
using namespace tavra;

namespace {

// The slice of a document a keyframed property reads: "Animated", then
// "Keyframes" with one "Keyframe" {"Frame", "Value"} per key.
class KeyNode : public IDeserializerNode {
public:
    int GetKind() override { return KindBinary; }
    uint32_t GetName() override { return 0; }
    bool GetValue(uint32_t, Binary &) override { return false; }
    bool GetValue(uint32_t name, Vector3 &value) override
    {
        if (name != NameHash(u"Value"))
            return false;
        value = m_value;
        return true;
    }
    bool GetValue(uint32_t, Vector2 &) override { return false; }
    bool GetValue(uint32_t, RectF &) override { return false; }
    bool GetValue(uint32_t, Rect &) override { return false; }
    bool GetValue(uint32_t, Size &) override { return false; }
    bool GetValue(uint32_t, Color &) override { return false; }
    bool GetValue(uint32_t, Bstrlib::BString &) override { return false; }
    bool GetValue(uint32_t name, int &value) override
    {
        if (name != NameHash(u"Frame"))
            return false;
        value = m_frame;
        return true;
    }
    bool GetValue(uint32_t name, bool &value) override
    {
        if (name != NameHash(u"Animated"))
            return false;
        value = true;
        return true;
    }
    bool GetValue(uint32_t, const char16_t *&) override { return false; }
    bool GetChild(uint32_t name, Ptr &child) override
    {
        if (name != NameHash(u"Keyframes"))
            return false;
        child = m_keyframes;
        return true;
    }
    bool GetChildren(uint32_t name, List &children) override
    {
        if (name != NameHash(u"Keyframe"))
            return false;
        children.insert(children.end(), m_keys.begin(), m_keys.end());
        return true;
    }
    bool GetChildren(List &children) override { return GetChildren(NameHash(u"Keyframe"), children); }

    // A property entry with keys at frames 1 and 1000.
    static Ptr Track(const Vector3 &from, const Vector3 &to)
    {
        Ptr list(new KeyNode);
        static_cast<KeyNode *>(list.get())->m_keys = {Key(1, from), Key(1000, to)};
        Ptr property(new KeyNode);
        static_cast<KeyNode *>(property.get())->m_keyframes = list;
        return property;
    }

private:
    static Ptr Key(int frame, const Vector3 &value)
    {
        auto *key = new KeyNode;
        key->m_frame = frame;
        key->m_value = value;
        return Ptr(key);
    }

    int m_frame = 0;
    Vector3 m_value;
    Ptr m_keyframes;
    List m_keys;
};

// A playing clip with `count` groups, all live on its 1000-frame timeline.
std::unique_ptr<MovieClip> MakeScene(int count, bool keyframed)
{
    auto clip = std::make_unique<MovieClip>();
    Group *parent = nullptr;
    for (int i = 0; i < count; ++i) {
        auto *group = new Group;
        group->SetDuration(1000);
        group->GetPosition() = Vector3(fixed::FromInt(i % 480), fixed::FromInt(-(i % 640)), fixed());
        group->GetOpacity() = fixed::FromInt(90);
        if (keyframed) {
            IDeserializerNode::Ptr track =
                KeyNode::Track(Vector3(), Vector3(fixed::FromInt(480), fixed::FromInt(-640), fixed()));
            group->GetPosition().Load(*track);
        }
        if (i % 10 == 0) {
            clip->Attach(group);
            parent = group;
        } else {
            parent->Attach(group);
        }
    }
    clip->OnAttached(ObjectContext());
    UpdateContext warm;
    clip->Update(warm);
    return clip;
}

void BM_UpdatePass(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const bool keyframed = state.range(1) != 0;
    std::unique_ptr<MovieClip> clip = MakeScene(count, keyframed);
    UpdateContext context;
    for (auto _ : state) {
        clip->Update(context);
        benchmark::DoNotOptimize(clip->GetDisplayList()->GetCount());
    }
    state.counters["per_node"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(keyframed ? "keyframed Position" : "still");
}

// The goal's figure (see the top of the file).
void BM_UpdatePassGrowth(benchmark::State &state)
{
    constexpr int kSmall = 1000;
    constexpr int kLarge = 10000;
    const bool keyframed = state.range(0) != 0;
    std::unique_ptr<MovieClip> large = MakeScene(kLarge, keyframed);
    std::vector<std::unique_ptr<MovieClip>> smalls;
    for (int i = 0; i < kLarge / kSmall; ++i)
        smalls.push_back(MakeScene(kSmall, keyframed));
    UpdateContext context;
    auto pass = [&](MovieClip &clip) {
        clip.Update(context);
        benchmark::DoNotOptimize(clip.GetDisplayList()->GetCount());
    };
    benchrounds::Figure figure;
    for (auto _ : state) {
        figure = benchrounds::Interleave(
            benchrounds::Rounds(31),
            [&](benchrounds::Sample &s) {
                return benchrounds::Time(
                    [&] {
                        pass(*large);
                        return true;
                    },
                    s);
            },
            [&](benchrounds::Sample &s) {
                return benchrounds::Time(
                    [&] {
                        for (auto &clip : smalls)
                            pass(*clip);
                        return true;
                    },
                    s);
            });
        state.SetIterationTime(figure.top + figure.bottom);
    }
    // Both sides pass 10,000 nodes a sample: the ratio of the samples is that of the
    // per-node costs.
    benchrounds::Report(state,
                        std::string("update pass per node, 10,000 / 1,000 nodes, ") +
                            (keyframed ? "keyframed Position" : "still"),
                        "ns_10000", "ns_1000", 1e9 / kLarge, 1e9 / kLarge, "ns", figure);
}

} // namespace

BENCHMARK(BM_UpdatePass)
    ->ArgNames({"nodes", "keyframed"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_UpdatePassGrowth)
    ->ArgName("keyframed")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
