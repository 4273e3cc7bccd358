#pragma once
// An asset's child lists by type name, in BString order, so "Behavior" comes
// before "Node" in every pass.
#include "foundation/BString.h"
#include "tavra/include/AssetList.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/TypeList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace tavra {

class TAVRA_API AssetLists {
public:
    // Makes the list over a sequence of the owner's children; tells whether that
    // sequence is empty.
    using MakeList = std::shared_ptr<AssetList> (*)(void *sequence);
    using IsEmpty = bool (*)(const void *sequence);

    // Every object of a class registers the same lists, so the names, their
    // hashes and where each sequence lies are kept once per way of registering
    // and shared; an object holds only the lists it has made or was given.
    struct Slot {
        Bstrlib::BString name;
        uint32_t hash;
        // Null for a list handed in made.
        MakeList make;
        IsEmpty empty;
        // The sequence's distance from the AssetLists in the owning object.
        std::ptrdiff_t offset;
    };
    struct Shape;

    AssetLists() noexcept = default;
    AssetLists(const AssetLists &) = delete;
    AssetLists &operator=(const AssetLists &) = delete;
    ~AssetLists();

    // The slot of the type name, inserted empty when missing.
    std::shared_ptr<AssetList> &GetList(const Bstrlib::BString &typeName);
    // Registers a list over `sequence`, a member of the object that holds these
    // lists, made only when a child is added to it. False, registering nothing,
    // for a sequence that lies too far away to be a member.
    bool AddSequence(std::u16string_view typeName, void *sequence, MakeList make, IsEmpty empty);

    // The first list, in name order, whose type name the types answer to (as
    // TypeOf with the name would), made if need be.
    AssetList *Choose(const TypeList &types) const;

    size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    const Bstrlib::BString &Name(size_t index) const noexcept;
    uint32_t Hash(size_t index) const noexcept;
    // The list at the index; one over an empty sequence that was never needed
    // stays unmade and answers null, as it has nothing to attach, update or find.
    AssetList *Existing(size_t index) const;
    // The list at the index, made if need be.
    AssetList *At(size_t index) const;

    // Visits (name, list) in name order; every list is made first.
    class Iterator {
    public:
        Iterator(const AssetLists *lists, size_t index) noexcept : m_lists(lists), m_index(index) {}
        std::pair<const Bstrlib::BString &, std::shared_ptr<AssetList> &> operator*() const;
        Iterator &operator++() noexcept
        {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator &other) const noexcept { return m_index == other.m_index; }
        bool operator!=(const Iterator &other) const noexcept { return m_index != other.m_index; }

    private:
        const AssetLists *m_lists;
        size_t m_index;
    };
    Iterator begin() const;
    Iterator end() const noexcept { return Iterator(this, size()); }

private:
    void Reshape(const Shape *shape, size_t inserted);
    std::shared_ptr<AssetList> &Made(size_t index) const;

    const Shape *m_shape = nullptr;
    // One per slot, made with the first list this object holds.
    mutable std::unique_ptr<std::shared_ptr<AssetList>[]> m_lists;
};

} // namespace tavra
