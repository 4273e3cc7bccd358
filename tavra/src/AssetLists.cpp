#include "tavra/include/AssetLists.h"

#include "tavra/include/NameHash.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

namespace tavra {

// Immutable once published, and never destroyed: a class's objects keep pointing
// at theirs. Each knows the shapes reached from it by one more registration.
struct AssetLists::Shape {
    struct Step {
        Slot added;
        const Shape *to;
        const Step *next;
        size_t index;  // of the added slot in `to`
        std::u16string_view name; // added.name's units, read with no call
    };

    std::vector<Slot> slots;  // ascending name
    mutable std::atomic<const Step *> steps{nullptr};

    // The index of the name, or where it would go.
    size_t LowerBound(std::u16string_view name) const
    {
        const auto at = std::lower_bound(slots.begin(), slots.end(), name,
                                         [](const Slot &slot, std::u16string_view n) { return slot.name.view() < n; });
        return size_t(at - slots.begin());
    }

    bool Holds(size_t index, std::u16string_view name) const { return index < slots.size() && slots[index].name.view() == name; }
};

namespace {

const AssetLists::Shape &EmptyShape()
{
    static const AssetLists::Shape *const empty = new AssetLists::Shape;
    return *empty;
}

bool Same(const AssetLists::Shape::Step &step, std::u16string_view name, AssetLists::MakeList make,
          AssetLists::IsEmpty empty, std::ptrdiff_t offset)
{
    // Every object of a class takes this step once per registration: the
    // functions and the distance tell most steps apart before any unit is read,
    // and the names are compared as bytes, not unit by unit.
    const AssetLists::Slot &a = step.added;
    return a.make == make && a.empty == empty && a.offset == offset && step.name.size() == name.size() &&
           std::memcmp(step.name.data(), name.data(), name.size() * sizeof(char16_t)) == 0;
}

// The step from `from` that inserts the slot, or replaces the one of its name;
// made when no object took it before.
[[gnu::noinline]] const AssetLists::Shape::Step *MakeStep(const AssetLists::Shape &from, std::u16string_view name,
                                                          AssetLists::MakeList make, AssetLists::IsEmpty empty,
                                                          std::ptrdiff_t offset)
{
    using Step = AssetLists::Shape::Step;
    const Step *head = from.steps.load(std::memory_order_acquire);
    for (const Step *step = head; step; step = step->next) {
        if (Same(*step, name, make, empty, offset))
            return step;
    }

    const AssetLists::Slot slot{Bstrlib::BString(name), NameHash(name.data(), name.size()), make, empty, offset};
    auto *shape = new AssetLists::Shape;
    shape->slots = from.slots;
    const size_t at = from.LowerBound(name);
    if (from.Holds(at, name))
        shape->slots[at] = slot;
    else
        shape->slots.insert(shape->slots.begin() + std::ptrdiff_t(at), slot);
    auto *step = new Step{slot, shape, head, at, {}};
    step->name = step->added.name.view();
    while (!from.steps.compare_exchange_weak(head, step, std::memory_order_acq_rel, std::memory_order_acquire)) {
        // Another thread registered first: its shape may be this one.
        for (const Step *other = head; other && other != step->next; other = other->next) {
            if (Same(*other, name, make, empty, offset)) {
                delete shape;
                delete step;
                return other;
            }
        }
        step->next = head;
    }
    return step;
}

inline const AssetLists::Shape::Step *Next(const AssetLists::Shape &from, std::u16string_view name,
                                           AssetLists::MakeList make, AssetLists::IsEmpty empty, std::ptrdiff_t offset)
{
    using Step = AssetLists::Shape::Step;
    for (const Step *step = from.steps.load(std::memory_order_acquire); step; step = step->next) {
        if (Same(*step, name, make, empty, offset))
            return step;
    }
    return MakeStep(from, name, make, empty, offset);
}

} // namespace

AssetLists::~AssetLists() = default;

size_t AssetLists::size() const noexcept
{
    return m_shape ? m_shape->slots.size() : 0;
}

const Bstrlib::BString &AssetLists::Name(size_t index) const noexcept
{
    return m_shape->slots[index].name;
}

uint32_t AssetLists::Hash(size_t index) const noexcept
{
    return m_shape->slots[index].hash;
}

void AssetLists::Reshape(const Shape *shape, size_t index)
{
    const bool inserted = size() != shape->slots.size();
    if (m_lists) {
        if (inserted) {
            const size_t count = shape->slots.size();
            std::unique_ptr<std::shared_ptr<AssetList>[]> lists(new std::shared_ptr<AssetList>[count]);
            for (size_t i = 0, from = 0; i < count; ++i) {
                if (i != index)
                    lists[i] = std::move(m_lists[from++]);
            }
            m_lists = std::move(lists);
        } else {
            m_lists[index].reset();
        }
    }
    m_shape = shape;
}

std::shared_ptr<AssetList> &AssetLists::Made(size_t index) const
{
    if (!m_lists)
        m_lists.reset(new std::shared_ptr<AssetList>[size()]);
    return m_lists[index];
}

std::shared_ptr<AssetList> &AssetLists::GetList(const Bstrlib::BString &typeName)
{
    const Shape &from = m_shape ? *m_shape : EmptyShape();
    const std::u16string_view name = typeName.view();
    size_t at = from.LowerBound(name);
    if (!from.Holds(at, name)) {
        Reshape(Next(from, name, nullptr, nullptr, 0)->to, at);
    }
    std::shared_ptr<AssetList> &list = Made(at);
    if (!list)
        At(at);
    return list;
}

bool AssetLists::AddSequence(std::u16string_view name, void *sequence, MakeList make, IsEmpty empty)
{
    // Shapes are kept for good: sequences at any distance could make one per object.
    constexpr std::ptrdiff_t kMaxOffset = 8192;
    const std::ptrdiff_t offset = static_cast<char *>(sequence) - reinterpret_cast<char *>(this);
    if (!make || !empty || offset <= -kMaxOffset || offset >= kMaxOffset)
        return false;
    const Shape &from = m_shape ? *m_shape : EmptyShape();
    const Shape::Step *step = Next(from, name, make, empty, offset);
    // A constructor registers before any list is made: nothing to move then.
    if (m_lists)
        Reshape(step->to, step->index);
    else
        m_shape = step->to;
    return true;
}

AssetList *AssetLists::Existing(size_t index) const
{
    if (m_lists && m_lists[index])
        return m_lists[index].get();
    const Slot &slot = m_shape->slots[index];
    if (!slot.make || slot.empty(reinterpret_cast<const char *>(this) + slot.offset))
        return nullptr;
    return At(index);
}

AssetList *AssetLists::At(size_t index) const
{
    if (m_lists && m_lists[index])
        return m_lists[index].get();
    const Slot &slot = m_shape->slots[index];
    if (!slot.make)
        return nullptr;
    std::shared_ptr<AssetList> &list = Made(index);
    list = slot.make(const_cast<char *>(reinterpret_cast<const char *>(this)) + slot.offset);
    return list.get();
}

AssetList *AssetLists::Choose(const TypeList &types) const
{
    const size_t count = size();
    for (size_t i = 0; i < count; ++i) {
        if (!types.TypeOf(m_shape->slots[i].hash))
            continue;
        if (AssetList *list = At(i))
            return list;
    }
    return nullptr;
}

AssetLists::Iterator AssetLists::begin() const
{
    return Iterator(this, 0);
}

std::pair<const Bstrlib::BString &, std::shared_ptr<AssetList> &> AssetLists::Iterator::operator*() const
{
    m_lists->At(m_index);
    return {m_lists->Name(m_index), m_lists->Made(m_index)};
}

} // namespace tavra
