/*
 * Finds nodes by pointer in a linear search; Remove erases only the first match, so a second entry
 * of the same node stays.
 */
#include "tavra/include/DisplayList.h"

#include <algorithm>

namespace tavra {

bool DisplayList::Remove(const Node *node)
{
    auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (it == m_nodes.end())
        return false;
    m_nodes.erase(it);
    return true;
}

bool DisplayList::Contains(const Node *node) const
{
    return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

} // namespace tavra
