#pragma once
// A library character that keeps its "Object" document subtree so that every
// component using it can instantiate its own clip from it.
#include "tavra/include/BaseCharacter.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class ComponentClip;

class TAVRA_API ComponentClipCharacter : public BaseCharacter {
public:
    ComponentClipCharacter();
    ~ComponentClipCharacter() override;

    // True when the node has an "Object" child.
    bool Load(IDeserializerNode::Ptr &node, Movie *movie) override;
    // A new, unattached clip loaded from the kept subtree; the caller owns it.
    // Null when the character has no subtree (it never loaded).
    virtual ComponentClip *CreateInstance(bool smartComponent, bool independentNamespace);

    static const char16_t *GetType() noexcept { return u"ComponentClipCharacter"; }

    const IDeserializerNode::Ptr &GetObjectNode() const noexcept { return m_object; }

private:
    IDeserializerNode::Ptr m_object;
};

} // namespace tavra
