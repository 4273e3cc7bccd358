/*
 * Recycles blocks of one size through a free list whose links are stored inside the spare blocks
 * themselves.
 */
#include "foundation/DispatchEntryPool.h"

DispatchEntryPool::~DispatchEntryPool()
{
    while (m_spares) {
        Spare *next = m_spares->next;
        ::operator delete(m_spares);
        m_spares = next;
    }
}

void *DispatchEntryPool::Allocate(size_t bytes)
{
    // The first request big enough to hold a link fixes the pooled size for good; smaller ones
    // leave it unset.
    if (m_blockSize == 0 && bytes >= sizeof(Spare))
        m_blockSize = bytes;
    if (bytes != m_blockSize || !m_spares)
        return ::operator new(bytes);
    Spare *spare = m_spares;
    m_spares = spare->next;
    --m_spareCount;
    return spare;
}

void DispatchEntryPool::Deallocate(void *block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes != m_blockSize || m_spareCount >= m_maxSpare) {
        ::operator delete(block);
        return;
    }
    m_spares = ::new (block) Spare{m_spares};
    ++m_spareCount;
}
