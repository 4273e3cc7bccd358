// Binary movie documents come from outside: any bytes must either be refused or
// read back without leaving their buffer.
#include "DocumentReading.h"

#include "tavra/include/NameHash.h"
#include "tavra/src/BinaryDeserializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tavra::BinaryDeserializer document;
    if (!document.LoadFromMemory(data, size, u"\\fuzz\\input.tavra"))
        return 0;
    tavra::IDeserializerNode::List top;
    document.GetChildren(top);
    fuzzdocs::ReadTree(std::move(top), {0, 1, 2, NameHash(u"Value")});
    return 0;
}
