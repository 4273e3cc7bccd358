#pragma once

#include "tavra/include/PropertyBase.h"
#include "tavra/include/PropertyLiveness.h"
#include "tavra/include/TavraExport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tavra {

class IDeserializerNode;
class UpdateContext;

// An owner's properties, registered under the NameHash of their document names.
// The list does not own them. Its animation counter (keyframed properties loaded
// plus running interpolations) lets an update skip owners with nothing to animate.
//
// Properties are normally members of the list's owner, at the same place in
// every object of a class: the list then keeps only a pointer to a table of
// (hash, distance from the list) shared by every list registered the same way.
// A property elsewhere gives the list a table of its own.
class TAVRA_API PropertyList {
public:
    PropertyList() noexcept;
    PropertyList(const PropertyList &) = delete;
    PropertyList &operator=(const PropertyList &) = delete;
    ~PropertyList();

    // Replaces a property registered under the same hash. False for a null property.
    bool Add(uint32_t hash, PropertyBase *property);
    // The same for a property outside the owner's object (a block the owner makes
    // later): the list gives itself a table of its own at once, as such a
    // property lies at a distance no other object shares.
    bool AddApart(uint32_t hash, PropertyBase *property);

    // A constructor's members, registered together as Add would register them one
    // after the other. Every object of a class registers the same members at the
    // same distances from its list, so the table they lead to is kept in the
    // class's Batch (a static of the constructor) and reached in one step.
    struct Member {
        uint32_t hash;
        PropertyBase *property;
    };
    class Batch {
    public:
        constexpr Batch() noexcept = default;
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        friend class PropertyList;
        struct Run;
        // The first run recorded, kept for good as the tables are.
        std::atomic<const Run *> m_run{nullptr};
    };
    // False when a property is null; the others are registered all the same.
    bool Add(Batch &batch, std::span<const Member> members);

    // A member whose type is known where it is registered.
    template <class P>
    struct Typed {
        uint32_t hash;
        P *property;
    };
    template <class P>
    static Typed<P> Of(uint32_t hash, P &property) noexcept
    {
        return {hash, &property};
    }
    // Add(batch, members) for members named with Of: each is told of the list's
    // counter through its own type, with no virtual call (a constructor
    // registers every member of every object this way).
    template <class... P>
    bool Add(Batch &batch, Typed<P>... members)
    {
        (members.property->P::SetAnimationCounter(&m_animation), ...);
        const Member all[] = {{members.hash, members.property}...};
        return AddMembers(batch, all, true);
    }
    // Loads every "Property" child of the node whose "Name" is registered.
    // False only when the node cannot list its "Property" children.
    bool Load(IDeserializerNode &node);
    // Updates every property in ascending hash order unless the counter is 0.
    // False when the list was destroyed during the pass (a script callback
    // deleted its owner): the caller must not touch the owner then.
    bool Update(UpdateContext &context, int32_t frame);

    // Properties that an owner makes only once they are asked for by name: the
    // maker gets the owner and a hash the list does not hold, registers what it
    // makes and returns the property, or null for a name it does not know.
    using Maker = PropertyBase *(*)(void *owner, uint32_t hash);
    // The owner must hold the list within its own object.
    void SetMaker(Maker maker, void *owner);

    // Asks the maker on a miss.
    PropertyBase *Find(uint32_t hash) const;
    int GetCount() const;
    int32_t GetAnimationCounter() const { return m_animation.animating; }

    // The shared tables made so far in this process. They are never freed, so
    // a way of registering that differs from object to object must not make them.
    static int GetSharedTableCount();

    struct Shape;

private:
    using Entry = std::pair<uint32_t, PropertyBase *>;

    PropertyBase *At(size_t index) const;
    // Add without telling the property of the list's counter.
    void Register(uint32_t hash, PropertyBase *property);
    // Add(batch, members); `told`: every member has the counter already.
    bool AddMembers(Batch &batch, std::span<const Member> members, bool told);
    PropertyBase *FindRegistered(uint32_t hash) const;
    void MakePrivate();
    // Bit i for the property at index i, bit 31 for every index from 31 on.
    uint32_t FindActive() const;

    // First: all an update of a list with nothing to animate reads.
    PropertyAnimationCount m_animation;
    const Shape *m_shape;
    std::unique_ptr<std::vector<Entry>> m_private;  // ascending hash
    PropertyLiveness m_liveness;
};

} // namespace tavra
