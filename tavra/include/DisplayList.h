#pragma once
// The nodes a clip draws this frame, in drawing order. Rebuilt by every update;
// emptying keeps the storage, so a steady scene allocates nothing per frame.
#include "tavra/include/TavraExport.h"

#include <algorithm>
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
    // Removes the entries of [first, end) that pick chooses, keeping the order of the
    // others; answers how many went.
    template <class Pick>
    size_t RemoveIf(size_t first, size_t end, Pick pick)
    {
        end = std::min(end, m_nodes.size());
        if (first >= end)
            return 0;
        const auto from = m_nodes.begin() + std::ptrdiff_t(first), to = m_nodes.begin() + std::ptrdiff_t(end);
        const auto kept = std::remove_if(from, to, pick);
        const size_t removed = size_t(to - kept);
        m_nodes.erase(kept, to);
        return removed;
    }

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
