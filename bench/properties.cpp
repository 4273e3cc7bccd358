// One animation step of a property, as PropertyList::Update makes it once per
// update: keyframed (the frame walks a 60-frame timeline over 8 keyframes) and
// interpolated (a 60-update run, restarted when it ends). Per-item cost is the
// time per iteration. The list benchmarks compare a 12-property owner with
// nothing to animate against one with a single animated property; the
// registration benchmark compares an owner's members added one by one against
// the same members added as one batch, as constructors add them.
#include "tavra/include/FixedProperty.h"
#include "tavra/include/Interpolate.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector3Property.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

using lodrin::fixed;
using namespace tavra;

namespace {

// Keyframes as a document load leaves them.
template <class P>
struct Keyframed : P {
    Keyframed() { this->m_animated = true; }
};

fixed Fixed(int i)
{
    return fixed::FromInt(i * 10);
}

Vector3 Vector(int i)
{
    return Vector3(Fixed(i), Fixed(-i), Fixed(2 * i));
}

template <class P, class Make>
void KeyframedStep(benchmark::State &state, Make make)
{
    Keyframed<P> property;
    for (int i = 0; i < 8; ++i)
        property.GetKeyframeTrack().AddKeyframe(i * 8, make(i));
    UpdateContext context;
    int frame = 0;
    for (auto _ : state) {
        property.Update(context, frame);
        frame = frame == 59 ? 0 : frame + 1;
    }
    benchmark::DoNotOptimize(property.GetRef());
}

template <class P, class Make>
void InterpolatedStep(benchmark::State &state, Make make)
{
    P property;
    UpdateContext context;
    for (auto _ : state) {
        if (!property.GetInterpolationState())
            property.Interpolate(make(0), make(5), 60, 0, Interpolate::EaseInOutQuad);
        property.Update(context, 0);
    }
    benchmark::DoNotOptimize(property.GetRef());
}

void BM_KeyframedFixedStep(benchmark::State &state)
{
    KeyframedStep<FixedProperty>(state, Fixed);
}
BENCHMARK(BM_KeyframedFixedStep);

void BM_KeyframedVector3Step(benchmark::State &state)
{
    KeyframedStep<Vector3Property>(state, Vector);
}
BENCHMARK(BM_KeyframedVector3Step);

void BM_InterpolatedFixedStep(benchmark::State &state)
{
    InterpolatedStep<FixedProperty>(state, Fixed);
}
BENCHMARK(BM_InterpolatedFixedStep);

void BM_InterpolatedVector3Step(benchmark::State &state)
{
    InterpolatedStep<Vector3Property>(state, Vector);
}
BENCHMARK(BM_InterpolatedVector3Step);

// An owner's whole update: 12 registered properties, of which `animated` (0 or 1)
// runs an interpolation.
void BM_PropertyListUpdate(benchmark::State &state)
{
    const bool animated = state.range(0) != 0;
    PropertyList list;
    std::vector<std::unique_ptr<FixedProperty>> properties;
    for (int i = 0; i < 12; ++i) {
        properties.push_back(std::make_unique<FixedProperty>());
        const std::u16string name = u"Property " + std::u16string(1, char16_t(u'a' + i));
        list.Add(NameHash(name.c_str()), properties.back().get());
    }
    UpdateContext context;
    for (auto _ : state) {
        if (animated && !properties[0]->GetInterpolationState())
            properties[0]->Interpolate(fixed(), fixed::One(), 60, 0, Interpolate::Linear);
        list.Update(context, 0);
    }
}
BENCHMARK(BM_PropertyListUpdate)->Arg(0)->Arg(1);

// A constructor's registration of eight members into a fresh list: one by one
// (batch:0) or as one batch (batch:1). Each iteration makes an owner in place
// (a few hundred places in turn, as a load of many objects uses fresh memory),
// registers its members and destroys it; only the registration differs.
struct RegisteringOwner {
    PropertyList list;
    FixedProperty members[8];
};

const char16_t *const kMemberNames[8] = {u"Texture Path", u"UV", u"Size", u"Color", u"Depth Write", u"Cull Face",
                                         u"Source Blend Factor", u"Dest Blend Factor"};

void BM_PropertyListRegistration(benchmark::State &state)
{
    const bool batched = state.range(0) != 0;
    constexpr size_t kOwners = 256;
    std::unique_ptr<std::byte[]> storage(new std::byte[kOwners * sizeof(RegisteringOwner)]);
    uint32_t hashes[8];
    for (int i = 0; i < 8; ++i)
        hashes[i] = NameHash(kMemberNames[i]);
    static PropertyList::Batch batch;
    size_t next = 0;
    for (auto _ : state) {
        auto *owner = new (storage.get() + next * sizeof(RegisteringOwner)) RegisteringOwner;
        if (batched) {
            const PropertyList::Member members[] = {
                {hashes[0], &owner->members[0]}, {hashes[1], &owner->members[1]}, {hashes[2], &owner->members[2]},
                {hashes[3], &owner->members[3]}, {hashes[4], &owner->members[4]}, {hashes[5], &owner->members[5]},
                {hashes[6], &owner->members[6]}, {hashes[7], &owner->members[7]},
            };
            owner->list.Add(batch, members);
        } else {
            for (int i = 0; i < 8; ++i)
                owner->list.Add(hashes[i], &owner->members[i]);
        }
        benchmark::DoNotOptimize(owner->list.GetCount());
        owner->~RegisteringOwner();
        next = (next + 1) % kOwners;
    }
}
BENCHMARK(BM_PropertyListRegistration)->ArgName("batch")->Arg(0)->Arg(1);

} // namespace
