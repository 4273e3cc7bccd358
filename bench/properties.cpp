// One animation step of a property, as PropertyList::Update makes it once per
// update: keyframed (the frame walks a 60-frame timeline over 8 keyframes) and
// interpolated (a 60-update run, restarted when it ends). Per-item cost is the
// time per iteration. The list benchmarks compare a 12-property owner with
// nothing to animate against one with a single animated property.
#include "tavra/include/FixedProperty.h"
#include "tavra/include/Interpolate.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector3Property.h"

#include <benchmark/benchmark.h>

#include <memory>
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

} // namespace
