#pragma once
// Input handlers are scripts, and a script may delete the very node whose handler it
// is (a tapped row whose list is rebuilt). A watch on the stack of an input call
// learns of that, so the call touches nothing of the node afterwards.
namespace tavra {

class Node;

class NodeDeletionWatch {
public:
    explicit NodeDeletionWatch(const Node *node) noexcept : m_node(node), m_outer(Head()) { Head() = this; }
    ~NodeDeletionWatch() { Head() = m_outer; }
    NodeDeletionWatch(const NodeDeletionWatch &) = delete;
    NodeDeletionWatch &operator=(const NodeDeletionWatch &) = delete;

    bool Deleted() const noexcept { return m_deleted; }

    // Called by a node as it goes.
    static void NodeDeleted(const Node *node) noexcept
    {
        for (NodeDeletionWatch *watch = Head(); watch; watch = watch->m_outer)
            if (watch->m_node == node)
                watch->m_deleted = true;
    }

private:
    static NodeDeletionWatch *&Head() noexcept
    {
        static thread_local NodeDeletionWatch *head = nullptr;
        return head;
    }

    const Node *m_node;
    NodeDeletionWatch *m_outer;
    bool m_deleted = false;
};

} // namespace tavra
