#include "tavra/include/TypeList.h"

#include "tavra/include/NameHash.h"

#include <algorithm>
#include <atomic>

namespace tavra {

namespace {

constexpr size_t kMaxNameLength = 0x7fffffff;

size_t BoundedLength(const char16_t *text)
{
    size_t n = 0;
    while (n < kMaxNameLength && text[n])
        ++n;
    return n;
}

} // namespace

// Immutable once published and never destroyed; each knows the chains one
// hash longer that were reached from it.
struct TypeList::Chain {
    std::vector<uint32_t> types;
    uint32_t current = 0;         // the last of types, read without going to them
    const Chain *next = nullptr;  // a sibling: same parent, another last hash
    mutable std::atomic<const Chain *> longer{nullptr};
    // The longer chain taken last: objects of one class take the same path, so
    // this almost always answers without a walk over the siblings.
    mutable std::atomic<const Chain *> taken{nullptr};

    uint32_t Current() const noexcept { return current; }
};

namespace {

const TypeList::Chain &EmptyChain()
{
    static const TypeList::Chain *const empty = new TypeList::Chain;
    return *empty;
}

} // namespace

bool TypeList::AddHash(uint32_t typeHash)
{
    if (typeHash == 0)
        return false;
    const Chain &from = m_chain ? *m_chain : EmptyChain();
    if (const Chain *taken = from.taken.load(std::memory_order_acquire); taken && taken->current == typeHash) {
        m_chain = taken;
        return true;
    }
    const Chain *head = from.longer.load(std::memory_order_acquire);
    for (const Chain *chain = head; chain; chain = chain->next) {
        if (chain->Current() == typeHash) {
            from.taken.store(chain, std::memory_order_release);
            m_chain = chain;
            return true;
        }
    }
    auto *chain = new Chain;
    chain->types.reserve(from.types.size() + 1);
    chain->types = from.types;
    chain->types.push_back(typeHash);
    chain->current = typeHash;
    chain->next = head;
    while (!from.longer.compare_exchange_weak(head, chain, std::memory_order_acq_rel, std::memory_order_acquire)) {
        // Another thread added one first: it may be this very chain.
        for (const Chain *other = head; other && other != chain->next; other = other->next) {
            if (other->Current() == typeHash) {
                delete chain;
                from.taken.store(other, std::memory_order_release);
                m_chain = other;
                return true;
            }
        }
        chain->next = head;
    }
    from.taken.store(chain, std::memory_order_release);
    m_chain = chain;
    return true;
}

uint32_t TypeList::GetCurrentType() const noexcept
{
    return m_chain ? m_chain->Current() : 0;
}

const std::vector<uint32_t> &TypeList::GetTypes() const noexcept
{
    return (m_chain ? *m_chain : EmptyChain()).types;
}

bool TypeList::TypeOf(const char16_t *typeName) const
{
    if (!typeName)
        return false;
    const size_t length = BoundedLength(typeName);
    // A name that reaches the bound counts as a failed length query.
    if (length == 0 || length == kMaxNameLength)
        return false;
    return TypeOf(NameHash(typeName, length));
}

bool TypeList::TypeOf(uint32_t typeHash) const
{
    if (typeHash == 0)
        return false;
    if (!m_chain)
        return false;
    const std::vector<uint32_t> &types = m_chain->types;
    return std::find(types.begin(), types.end(), typeHash) != types.end();
}

} // namespace tavra
