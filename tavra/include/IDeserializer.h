#pragma once

#include "tavra/include/IDeserializerNode.h"

namespace tavra {

// One open movie document. Its creator owns it; nodes handed out stay valid after
// it is deleted.
class TAVRA_API IDeserializer {
public:
    virtual ~IDeserializer() = default;

    virtual bool Load(const char16_t *path) = 0;
    // The first top-level node with that name.
    virtual bool GetChild(uint32_t name, IDeserializerNode::Ptr &child) = 0;
    // A node standing for the whole document, where the encoding has one.
    virtual bool GetRoot(IDeserializerNode::Ptr &root) = 0;
    virtual bool GetChildren(uint32_t name, IDeserializerNode::List &children) = 0;
    virtual bool GetChildren(IDeserializerNode::List &children) = 0;

    const Bstrlib::BString &GetDirectory() const { return directory; }

    Bstrlib::BString directory;
};

} // namespace tavra
