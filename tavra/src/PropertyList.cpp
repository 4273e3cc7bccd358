#include "tavra/include/PropertyList.h"

#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyBase.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>

namespace tavra {

// One way of registering properties, reached from the empty table by the same
// sequence of additions. Tables live as long as the process and are never
// changed once made, so lists read them without a lock.
struct PropertyList::Shape {
    struct Slot {
        uint32_t hash;
        int32_t offset;  // of the property from the list
    };
    struct Transition {
        uint32_t hash;
        int32_t offset;
        Maker maker;  // set for a transition that sets the maker (hash 0)
        Shape *next;
    };

    std::vector<Slot> slots;  // ascending hash
    // Open addressing over the slots, for lookups by hash: 1 + the slot's index,
    // 0 for none; at most half full. Loading looks up every property a document
    // names, and a binary search's steps are as many guesses.
    std::vector<uint32_t> index;
    uint32_t shift = 32;
    std::vector<const Transition *> transitions;  // guarded by TableLock
    // The transition taken last, read without the lock: objects of one class
    // take the same path, so this almost always answers.
    std::atomic<const Transition *> last{nullptr};
    Maker maker = nullptr;
    int32_t makerOffset = 0;  // of the list from its owner
};

namespace {

// Farther than this, a property is certainly no member of the list's owner.
constexpr std::ptrdiff_t kMaxOffset = 1 << 20;

std::mutex &TableLock()
{
    static std::mutex *const lock = new std::mutex;
    return *lock;
}

int g_sharedTables = 1; // the empty table; guarded by TableLock

// Never destroyed (nor is the lock): lists of objects that outlive static
// destruction still use them, and every table stays reachable from here.
PropertyList::Shape &EmptyShape()
{
    static PropertyList::Shape *const empty = new PropertyList::Shape;
    return *empty;
}

// The first place of the hash in a shape's index.
uint32_t Home(uint32_t hash, uint32_t shift)
{
    return shift >= 32 ? 0 : (hash * 0x9e3779b1u) >> shift;
}

void MakeIndex(PropertyList::Shape &shape)
{
    const size_t count = shape.slots.size();
    if (count == 0)
        return;
    const size_t size = std::bit_ceil(2 * count);
    shape.shift = uint32_t(32 - std::countr_zero(size));
    shape.index.assign(size, 0);
    const uint32_t mask = uint32_t(size - 1);
    for (size_t i = 0; i < count; ++i) {
        uint32_t at = Home(shape.slots[i].hash, shape.shift);
        while (shape.index[at] != 0)
            at = (at + 1) & mask;
        shape.index[at] = uint32_t(i + 1);
    }
}

uint32_t Hash(const PropertyList::Shape::Slot &slot) { return slot.hash; }
uint32_t Hash(const std::pair<uint32_t, PropertyBase *> &entry) { return entry.first; }

template <class Sequence>
auto LowerBound(Sequence &sequence, uint32_t hash)
{
    return std::lower_bound(sequence.begin(), sequence.end(), hash,
                            [](const auto &entry, uint32_t h) { return Hash(entry) < h; });
}

bool Matches(const PropertyList::Shape::Transition &transition, uint32_t hash, int32_t offset,
             PropertyList::Maker maker)
{
    return transition.hash == hash && transition.offset == offset && transition.maker == maker;
}

// Next when the last transition taken is not the one asked for.
[[gnu::noinline]] const PropertyList::Shape *NextUnderLock(PropertyList::Shape *from, uint32_t hash, int32_t offset,
                                                           PropertyList::Maker maker)
{
    using Transition = PropertyList::Shape::Transition;
    const auto matches = [&](const Transition &transition) { return Matches(transition, hash, offset, maker); };
    std::lock_guard<std::mutex> guard(TableLock());
    for (const Transition *transition : from->transitions) {
        if (matches(*transition)) {
            from->last.store(transition, std::memory_order_release);
            return transition->next;
        }
    }
    auto *next = new PropertyList::Shape;
    ++g_sharedTables;
    next->slots = from->slots;
    next->maker = from->maker;
    next->makerOffset = from->makerOffset;
    if (maker) {
        next->maker = maker;
        next->makerOffset = offset;
    } else {
        auto it = LowerBound(next->slots, hash);
        if (it != next->slots.end() && it->hash == hash)
            it->offset = offset;
        else
            next->slots.insert(it, {hash, offset});
    }
    MakeIndex(*next);
    // Each transition has its own block, never freed: a reader holding the
    // last one may go on reading it while another is added.
    const Transition *made = new Transition{hash, offset, maker, next};
    from->transitions.push_back(made);
    from->last.store(made, std::memory_order_release);
    return next;
}

// The table that follows `shape` after adding (hash, offset), or after setting
// the maker (hash 0, the list's offset from its owner); made on first use.
inline const PropertyList::Shape *Next(const PropertyList::Shape *shape, uint32_t hash, int32_t offset,
                                       PropertyList::Maker maker = nullptr)
{
    auto *from = const_cast<PropertyList::Shape *>(shape);
    const PropertyList::Shape::Transition *last = from->last.load(std::memory_order_acquire);
    if (last && Matches(*last, hash, offset, maker))
        return last->next;
    return NextUnderLock(from, hash, offset, maker);
}

} // namespace

int PropertyList::GetSharedTableCount()
{
    std::lock_guard<std::mutex> guard(TableLock());
    return g_sharedTables;
}

PropertyList::PropertyList() noexcept : m_shape(&EmptyShape()) {}

PropertyList::~PropertyList() = default;

PropertyBase *PropertyList::At(size_t index) const
{
    if (m_private)
        return (*m_private)[index].second;
    const char *base = reinterpret_cast<const char *>(this);
    return reinterpret_cast<PropertyBase *>(const_cast<char *>(base + m_shape->slots[index].offset));
}

int PropertyList::GetCount() const
{
    return static_cast<int>(m_private ? m_private->size() : m_shape->slots.size());
}

void PropertyList::MakePrivate()
{
    auto entries = std::make_unique<std::vector<Entry>>();
    entries->reserve(m_shape->slots.size() + 1);
    for (size_t i = 0; i < m_shape->slots.size(); ++i)
        entries->emplace_back(m_shape->slots[i].hash, At(i));
    m_private = std::move(entries);
}

bool PropertyList::Add(uint32_t hash, PropertyBase *property)
{
    if (!property)
        return false;
    property->SetAnimationCounter(&m_animation);
    Register(hash, property);
    return true;
}

bool PropertyList::AddApart(uint32_t hash, PropertyBase *property)
{
    if (!property)
        return false;
    property->SetAnimationCounter(&m_animation);
    if (!m_private)
        MakePrivate();
    Register(hash, property);
    return true;
}

// The members of one registration from one table, and the table they led to.
struct PropertyList::Batch::Run {
    const Shape *from;
    const Shape *to;
    std::vector<Shape::Slot> added;  // in registration order
};

bool PropertyList::Add(Batch &batch, std::span<const Member> members)
{
    return AddMembers(batch, members, false);
}

bool PropertyList::AddMembers(Batch &batch, std::span<const Member> members, bool told)
{
    // Members [0, given) have the counter already: the recorded run's check hands
    // it out as it goes, so a hit walks the members once.
    size_t given = 0;
    const Batch::Run *run = batch.m_run.load(std::memory_order_acquire);
    if (run && !m_private && run->from == m_shape && run->added.size() == members.size()) {
        const char *base = reinterpret_cast<const char *>(this);
        const Shape::Slot *slot = run->added.data();
        for (; given < members.size(); ++given) {
            const Member &member = members[given];
            // A recorded run never holds a null property: one with a null member fails here.
            if (!member.property || slot[given].hash != member.hash ||
                reinterpret_cast<const char *>(member.property) - base != slot[given].offset)
                break;
            if (!told)
                member.property->SetAnimationCounter(&m_animation);
        }
        if (given == members.size()) {
            m_animation.active = 0;
            m_shape = run->to;
            return true;
        }
    }
    bool all = true;
    for (const Member &member : members.subspan(given)) {
        if (!member.property)
            all = false;
        else if (!told)
            member.property->SetAnimationCounter(&m_animation);
    }
    const Shape *from = m_private ? nullptr : m_shape;
    for (const Member &member : members) {
        if (member.property)
            Register(member.hash, member.property);
    }
    // Only the first way of registering is kept: a batch holds one run at most.
    if (!run && all && from && !m_private) {
        auto *made = new Batch::Run{from, m_shape, {}};
        made->added.reserve(members.size());
        const char *base = reinterpret_cast<const char *>(this);
        for (const Member &member : members) {
            const std::ptrdiff_t offset = reinterpret_cast<const char *>(member.property) - base;
            made->added.push_back({member.hash, static_cast<int32_t>(offset)});
        }
        const Batch::Run *expected = nullptr;
        if (!batch.m_run.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
            delete made;
    }
    return all;
}

void PropertyList::Register(uint32_t hash, PropertyBase *property)
{
    // Indexes move.
    m_animation.active = 0;
    const std::ptrdiff_t offset = reinterpret_cast<const char *>(property) - reinterpret_cast<const char *>(this);
    if (!m_private && offset > -kMaxOffset && offset < kMaxOffset) {
        m_shape = Next(m_shape, hash, static_cast<int32_t>(offset));
        return;
    }
    if (!m_private)
        MakePrivate();
    auto it = LowerBound(*m_private, hash);
    if (it != m_private->end() && it->first == hash)
        it->second = property;
    else
        m_private->insert(it, {hash, property});
}

void PropertyList::SetMaker(Maker maker, void *owner)
{
    const std::ptrdiff_t offset = reinterpret_cast<const char *>(this) - reinterpret_cast<const char *>(owner);
    if (maker && offset > -kMaxOffset && offset < kMaxOffset)
        m_shape = Next(m_shape, 0, static_cast<int32_t>(offset), maker);
}

PropertyBase *PropertyList::Find(uint32_t hash) const
{
    if (PropertyBase *property = FindRegistered(hash))
        return property;
    if (!m_shape->maker)
        return nullptr;
    char *owner = const_cast<char *>(reinterpret_cast<const char *>(this)) - m_shape->makerOffset;
    return m_shape->maker(owner, hash);
}

PropertyBase *PropertyList::FindRegistered(uint32_t hash) const
{
    if (m_private) {
        auto it = LowerBound(*m_private, hash);
        return it != m_private->end() && it->first == hash ? it->second : nullptr;
    }
    const Shape &shape = *m_shape;
    if (shape.index.empty())
        return nullptr;
    const uint32_t mask = uint32_t(shape.index.size() - 1);
    for (uint32_t at = Home(hash, shape.shift);; at = (at + 1) & mask) {
        const uint32_t entry = shape.index[at];
        if (entry == 0)
            return nullptr;
        const Shape::Slot &slot = shape.slots[entry - 1];
        if (slot.hash == hash) {
            const char *base = reinterpret_cast<const char *>(this);
            return reinterpret_cast<PropertyBase *>(const_cast<char *>(base + slot.offset));
        }
    }
}

bool PropertyList::Load(IDeserializerNode &node)
{
    // Loading fires change events, whose handlers might delete the owner.
    PropertyLiveness::Scope scope(m_liveness);
    struct Pass {
        PropertyList *list;
        PropertyLiveness::Scope *scope;
    } pass{this, &scope};
    const bool listed = node.ForEachChild(
        NameHash(u"Property"),
        [](void *context, IDeserializerNode &child) {
            const Pass &pass = *static_cast<Pass *>(context);
            uint32_t hash = 0;
            if (!child.GetValueHash(NameHash(u"Name"), hash))
                return true;
            if (PropertyBase *property = pass.list->Find(hash)) {
                property->Load(child);
                return pass.scope->IsAlive();
            }
            return true;
        },
        &pass);
    return listed && scope.IsAlive();
}

uint32_t PropertyList::FindActive() const
{
    uint32_t active = 0;
    const size_t count = static_cast<size_t>(GetCount());
    for (size_t i = 0; i < count; ++i) {
        if (At(i)->IsActive())
            active |= uint32_t(1) << std::min<size_t>(i, 31);
    }
    return active;
}

bool PropertyList::Update(UpdateContext &context, int32_t frame)
{
    if (m_animation.animating == 0)
        return true;
    PropertyLiveness::Scope scope(m_liveness);
    // By index, reading the table afresh each time: a script callback may
    // register further properties meanwhile, or start and stop animations; the
    // set of active properties is found again after every such change. A list
    // whose counted properties were all replaced finds none and visits them all.
    const char *base = reinterpret_cast<const char *>(this);
    for (size_t i = 0;; ++i) {
        if (m_animation.active == 0)
            m_animation.active = FindActive();
        const uint32_t active = m_animation.active;
        if (active != 0 && i < 31) {
            const uint32_t ahead = active & (~uint32_t(0) << i);
            if (ahead == 0)
                break;
            i = static_cast<size_t>(std::countr_zero(ahead));
        }
        PropertyBase *property;
        if (m_private) {
            if (i >= m_private->size())
                break;
            property = (*m_private)[i].second;
        } else {
            if (i >= m_shape->slots.size())
                break;
            property = reinterpret_cast<PropertyBase *>(const_cast<char *>(base + m_shape->slots[i].offset));
        }
        property->Update(context, frame);
        if (!scope.IsAlive())
            return false;
    }
    return true;
}

} // namespace tavra
