// XML movie documents come from outside: any bytes must either be refused or read
// back without leaving their buffers or exhausting the stack.
#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"
#include "tavra/src/XmlDeserializer.h"

#include <cstddef>
#include <cstdint>

namespace {

volatile uint32_t g_sink;

template <typename T>
void Touch(tavra::IDeserializerNode &node, uint32_t name)
{
    T value{};
    if (node.GetValue(name, value))
        g_sink = g_sink + static_cast<uint32_t>(sizeof(value));
}

void ReadEverything(tavra::IDeserializerNode &node)
{
    static const uint32_t names[] = {0, NameHash(u"a"), NameHash(u"b"), NameHash(u"Value")};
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tavra::XmlDeserializer document;
    if (!document.LoadFromMemory(data, size, u"\\fuzz\\input.tvx"))
        return 0;
    tavra::IDeserializerNode::List pending;
    tavra::IDeserializerNode::Ptr root;
    if (document.GetRoot(root))
        pending.push_back(root);
    // Breadth first without recursion; each node is visited once.
    for (size_t i = 0; i < pending.size() && i < 4096; ++i) {
        ReadEverything(*pending[i]);
        pending[i]->GetChildren(pending);
    }
    return 0;
}
