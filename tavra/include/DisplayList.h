#pragma once
// The nodes a clip draws this frame, in drawing order. Rebuilt by every update;
// emptying keeps the storage, so a steady scene allocates nothing per frame.
#include "tavra/include/TavraExport.h"

#include <cstddef>
#include <vector>

namespace tavra {

class Node;

class TAVRA_API DisplayList {
public:
    using Sequence = std::vector<Node *>;

    void Add(Node *node) { m_nodes.push_back(node); }
    void Clear() noexcept { m_nodes.clear(); }
    // Removes the first occurrence, keeping the order of the others; false when absent.
    bool Remove(const Node *node);
    bool Contains(const Node *node) const;

    size_t GetCount() const noexcept { return m_nodes.size(); }
    bool IsEmpty() const noexcept { return m_nodes.empty(); }
    Node *operator[](size_t index) const { return m_nodes[index]; }
    const Sequence &GetNodes() const noexcept { return m_nodes; }
    Sequence::const_iterator begin() const noexcept { return m_nodes.begin(); }
    Sequence::const_iterator end() const noexcept { return m_nodes.end(); }

private:
    Sequence m_nodes;
};

} // namespace tavra
