// XML movie documents come from outside: any bytes must either be refused or read
// back without leaving their buffers or exhausting the stack.
#include "DocumentReading.h"

#include "foundation/XmlDocument.h"
#include "tavra/include/NameHash.h"
#include "tavra/src/XmlDeserializer.h"
#include "tavra/src/XmlDocumentBuffer.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The parser must never have entered deeper than the readers allow: an open
// element per level up to the limit, and an empty one below the deepest.
void CheckDepth(rapidxml::xml_node<char> *root, int limit)
{
    std::vector<std::pair<rapidxml::xml_node<char> *, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > limit + 1)
            std::abort();
        for (auto *child = node->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                pending.emplace_back(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        boost::intrusive_ptr<tavra::XmlDocumentBuffer> buffer(new tavra::XmlDocumentBuffer);
        if (buffer->LoadBytes(data, size) && buffer->GetDocument())
            CheckDepth(buffer->GetDocument(), tavra::XmlDocumentBuffer::kMaxDepth);
        lodrin::XmlDocument shellDocument;
        if (shellDocument.Parse(data, size))
            CheckDepth(&shellDocument.Document(), lodrin::XmlDocument::kMaxDepth);
    }
    tavra::XmlDeserializer document;
    if (!document.LoadFromMemory(data, size, u"\\fuzz\\input.tvx"))
        return 0;
    tavra::IDeserializerNode::List top;
    tavra::IDeserializerNode::Ptr root;
    if (document.GetRoot(root))
        top.push_back(root);
    fuzzdocs::ReadTree(std::move(top), {0, NameHash(u"a"), NameHash(u"b"), NameHash(u"Value")});
    return 0;
}
