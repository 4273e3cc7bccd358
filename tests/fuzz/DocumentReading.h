#pragma once
// What both document fuzz targets do with a document that loaded: read every
// value kind under a few names, and walk the children breadth first.
#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/IDeserializer.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fuzzdocs {

inline volatile uint32_t g_sink;

template <typename T>
void Touch(tavra::IDeserializerNode &node, uint32_t name)
{
    T value{};
    if (node.GetValue(name, value))
        g_sink = g_sink + static_cast<uint32_t>(sizeof(value));
}

inline void ReadEverything(tavra::IDeserializerNode &node, std::initializer_list<uint32_t> names)
{
    for (uint32_t name : names) {
        Touch<tavra::Vector3>(node, name);
        Touch<tavra::Vector2>(node, name);
        Touch<tavra::RectF>(node, name);
        Touch<tavra::Rect>(node, name);
        Touch<tavra::Size>(node, name);
        Touch<tavra::Color>(node, name);
        Touch<int>(node, name);
        Touch<bool>(node, name);
        Bstrlib::BString text;
        if (node.GetValue(name, text))
            g_sink = g_sink + uint32_t(text.length());
        tavra::Binary blob;
        if (node.GetValue(name, blob) && blob.GetSize())
            g_sink = g_sink + blob.GetData()[blob.GetSize() - 1];
        const char16_t *raw = nullptr;
        if (node.GetValue(name, raw))
            while (*raw)
                g_sink = g_sink + *raw++;
        tavra::IDeserializerNode::Ptr child;
        node.GetChild(name, child);
        tavra::IDeserializerNode::List named;
        node.GetChildren(name, named);
    }
}

// Breadth first without recursion; each node is visited once, 4,096 at most.
inline void ReadTree(tavra::IDeserializerNode::List pending, std::initializer_list<uint32_t> names)
{
    for (size_t i = 0; i < pending.size() && i < 4096; ++i) {
        ReadEverything(*pending[i], names);
        pending[i]->GetChildren(pending);
    }
}

} // namespace fuzzdocs
