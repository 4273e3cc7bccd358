#pragma once

#include "tavra/include/TavraExport.h"

namespace tavra {

class Camera;
class DisplayList;
class TransformContext;

// The state of one update pass, handed down the tree by reference.
class TAVRA_API UpdateContext {
public:
    virtual ~UpdateContext() = default;

    TransformContext *Transform = nullptr;
    tavra::DisplayList *DisplayList = nullptr;
    tavra::Camera *Camera = nullptr;
    bool DefaultFocusApplied = false;
    // Set during a pass by whatever needs another frame; the movie reports it.
    bool UpdateRequested = false;
};

// Hands a subtree its own transform level for the length of a scope; the level
// above comes back however the subtree's update ends.
class TransformScope {
public:
    TransformScope(UpdateContext &context, TransformContext &level) noexcept
        : m_context(context), m_parent(context.Transform)
    {
        m_context.Transform = &level;
    }
    ~TransformScope() { m_context.Transform = m_parent; }
    TransformScope(const TransformScope &) = delete;
    TransformScope &operator=(const TransformScope &) = delete;

private:
    UpdateContext &m_context;
    TransformContext *m_parent;
};

} // namespace tavra
