// XML movie documents come from outside: any bytes must either be refused or read
// back without leaving their buffers or exhausting the stack.
#include "DocumentReading.h"

#include "tavra/include/NameHash.h"
#include "tavra/src/XmlDeserializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
