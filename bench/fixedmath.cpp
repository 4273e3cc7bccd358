/*
 * Times single fixed-point and matrix operations, with a double-precision sine beside them for
 * comparison. Scalar and rotation benchmarks build a table of 1024 inputs before the timed loop
 * and cycle through it, so building it costs nothing in the figures and the compiler cannot fold a
 * constant argument. The other matrix benchmarks reuse transforms prepared the same way. Results
 * go through DoNotOptimize, which keeps the work from being dropped as unused.
 */
#include "foundation/Fixed.h"
#include "tavra/include/Matrix4.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using lodrin::fixed;
using tavra::Matrix4;

namespace {

// Angles and values spread over several turns / the whole positive range, so
// that every quadrant and branch is taken.
std::vector<fixed> Inputs(int32_t from, int32_t step)
{
    // The count must stay 1024: callers wrap their index with & 1023, which works only for a power
    // of two. From -600000 in steps of 1171 the last raw value is 597933, so the angles lie nearly
    // evenly around zero.
    std::vector<fixed> v;
    for (int i = 0; i < 1024; ++i)
        v.push_back(fixed::FromRaw(from + i * step));
    return v;
}

void BM_FixedSinCos(benchmark::State &state)
{
    const auto angles = Inputs(-600000, 1171);
    size_t i = 0;
    for (auto _ : state) {
        fixed s, c;
        fixed::SinCos(angles[i++ & 1023], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_FixedSinCos);

void BM_FixedSin(benchmark::State &state)
{
    const auto angles = Inputs(-600000, 1171);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixed::Sin(angles[i++ & 1023]));
}
BENCHMARK(BM_FixedSin);

void BM_FixedCos(benchmark::State &state)
{
    const auto angles = Inputs(-600000, 1171);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixed::Cos(angles[i++ & 1023]));
}
BENCHMARK(BM_FixedCos);

void BM_FixedTan(benchmark::State &state)
{
    const auto angles = Inputs(-600000, 1171);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixed::Tan(angles[i++ & 1023]));
}
BENCHMARK(BM_FixedTan);

// For comparison: the float sine the easing curves use.
void BM_FloatSinForComparison(benchmark::State &state)
{
    // The timed expression includes the conversion from fixed and the rounding back to float, not
    // the sine alone.
    const auto angles = Inputs(-600000, 1171);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(float(std::sin(double(angles[i++ & 1023].ToFloat()))));
}
BENCHMARK(BM_FloatSinForComparison);

void BM_FixedSqrt(benchmark::State &state)
{
    // Starts at raw 1, so zero and negative inputs are never taken; the last value, 2145385474,
    // still fits in int32_t.
    const auto values = Inputs(1, 2097151);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixed::Sqrt(values[i++ & 1023]));
}
BENCHMARK(BM_FixedSqrt);

void BM_FixedMultiply(benchmark::State &state)
{
    const auto values = Inputs(-3000000, 5861);
    size_t i = 0;
    for (auto _ : state) {
        // The factors are seven entries apart, so they differ, and near the table's end the second
        // wraps to the start: entry 1020 is multiplied by entry 3.
        benchmark::DoNotOptimize(values[i & 1023] * values[(i + 7) & 1023]);
        ++i;
    }
}
BENCHMARK(BM_FixedMultiply);

Matrix4 NodeTransform(int32_t angle)
{
    Matrix4 m;
    Matrix4::MakeRotation(m, fixed(), fixed(), fixed::FromRaw(angle));
    m.Multiply(Matrix4::Scaling(fixed::FromRaw(98304), fixed::FromRaw(98304), fixed::One()));
    m.Multiply(Matrix4::Translation(fixed::FromInt(240), fixed::FromInt(-320), fixed()));
    return m;
}

// One product per iteration; the result is restored so the values stay bounded.
void BM_Matrix4Multiply(benchmark::State &state)
{
    const Matrix4 parent = NodeTransform(34315);
    const Matrix4 local = NodeTransform(-12345);
    Matrix4 world;
    for (auto _ : state) {
        world = local;
        benchmark::DoNotOptimize(world.Multiply(parent));
    }
}
BENCHMARK(BM_Matrix4Multiply);

// The untransformed node: a copy instead of 64 multiplications.
void BM_Matrix4MultiplyByIdentity(benchmark::State &state)
{
    const Matrix4 parent = NodeTransform(34315);
    Matrix4 world;
    for (auto _ : state) {
        // Reset on each pass, since Multiply leaves its product in world and the next pass would
        // no longer start from the identity.
        world = Matrix4();
        benchmark::DoNotOptimize(world.Multiply(parent));
    }
}
BENCHMARK(BM_Matrix4MultiplyByIdentity);

void BM_Matrix4Inverse(benchmark::State &state)
{
    const Matrix4 m = NodeTransform(34315);
    Matrix4 inv;
    for (auto _ : state)
        benchmark::DoNotOptimize(Matrix4::Inverse(m, inv));
}
BENCHMARK(BM_Matrix4Inverse);

void BM_Matrix4MakeRotation(benchmark::State &state)
{
    const auto angles = Inputs(-600000, 1171);
    size_t i = 0;
    Matrix4 m;
    for (auto _ : state) {
        // Offsets of 3 and 5 give three different angles per call: raw -600000, -596487 and
        // -594145 on the first.
        Matrix4::MakeRotation(m, angles[i & 1023], angles[(i + 3) & 1023], angles[(i + 5) & 1023]);
        benchmark::DoNotOptimize(m);
        ++i;
    }
}
BENCHMARK(BM_Matrix4MakeRotation);

} // namespace
