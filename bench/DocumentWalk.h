#pragma once
// The movie that the document benchmarks load, in either encoding, and the walk
// that reads it as the loaders would.
#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/IDeserializer.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector3.h"

#include <benchmark/benchmark.h>

namespace benchdocs {

constexpr int kScenes = 50;
constexpr int kNodesPerScene = 99;
constexpr int kNodes = 1 + kScenes + kScenes * kNodesPerScene; // 5,001

inline void PerNode(benchmark::State &state)
{
    state.counters["per_node"] =
        benchmark::Counter(double(kNodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every node's values as a sprite loader would read them; `texturePath` is the
// name the document gives the texture path value.
inline void ReadNode(tavra::IDeserializerNode &node, uint32_t texturePath)
{
    Bstrlib::BString name;
    tavra::Vector3 position;
    tavra::Size size;
    tavra::Color color;
    bool visible = false;
    const char16_t *path = nullptr;
    tavra::Binary script;
    node.GetValue(NameHash(u"Name"), name);
    node.GetValue(NameHash(u"Position"), position);
    node.GetValue(NameHash(u"Size"), size);
    node.GetValue(NameHash(u"Color"), color);
    node.GetValue(NameHash(u"Visible"), visible);
    node.GetValue(texturePath, path);
    node.GetValue(NameHash(u"Script"), script);
    benchmark::DoNotOptimize(visible);
    benchmark::DoNotOptimize(path);
}

// The number of nodes read (kNodes for the benchmarks' movie; 0 without a movie).
inline int Walk(tavra::IDeserializer &document, uint32_t texturePath)
{
    tavra::IDeserializerNode::Ptr movie;
    if (!document.GetChild(NameHash(u"Movie"), movie) || !movie)
        return 0;
    int read = 1;
    tavra::IDeserializerNode::List scenes;
    movie->GetChildren(NameHash(u"Scene"), scenes);
    for (auto &scene : scenes) {
        ReadNode(*scene, texturePath);
        ++read;
        tavra::IDeserializerNode::List sprites;
        scene->GetChildren(NameHash(u"Sprite"), sprites);
        for (auto &sprite : sprites) {
            ReadNode(*sprite, texturePath);
            ++read;
        }
    }
    return read;
}

} // namespace benchdocs
