/*
 * Keeps a stack of scissor rectangles whose last pushed box is the current one, and reports an
 * empty stack instead of failing on it.
 */
#include "tavra/include/RenderContext.h"

namespace tavra {

RenderContext::RenderContext() = default;

RenderContext::~RenderContext() = default;

RenderContext::RenderContext(const RenderContext &other) = default;

RenderContext &RenderContext::operator=(const RenderContext &other) = default;

void RenderContext::PushScissor(const Rect &box)
{
    m_scissorStack.push_back(box);
}

bool RenderContext::PopScissor()
{
    if (m_scissorStack.empty())
        return false;
    m_scissorStack.pop_back();
    return true;
}

// The pointer refers into the stack, so do not keep it across a push or pop.
const Rect *RenderContext::GetScissorTop() const
{
    return m_scissorStack.empty() ? nullptr : &m_scissorStack.back();
}

} // namespace tavra
