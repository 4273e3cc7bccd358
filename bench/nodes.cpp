// One update pass of a scene clip over 1,000 and 10,000 group nodes (a parent
// per ten nodes, nine children each), still and with every node's "Position"
// keyframed, so that each pass rebuilds every local and world transform.
// "per_node" is the pass time divided by the node count; after the table the
// program prints the 10,000-node per-node cost over the 1,000-node one, which
// stays near 1 when a pass scales with the scene.
#include "foundation/Fixed.h"
#include "tavra/include/Group.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector3.h"
#include "bench/ScalingReport.h"

#include <benchmark/benchmark.h>

#include <memory>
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

} // namespace

BENCHMARK(BM_UpdatePass)
    ->ArgNames({"nodes", "keyframed"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return benchscaling::Run(argc, argv, "per_node",
                             {{"BM_UpdatePass/nodes:1000/keyframed:0", "BM_UpdatePass/nodes:10000/keyframed:0"},
                              {"BM_UpdatePass/nodes:1000/keyframed:1", "BM_UpdatePass/nodes:10000/keyframed:1"}});
}
