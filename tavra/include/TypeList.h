#pragma once
// The engine's run-time type test: each constructor appends the NameHash of its
// own class name, base first, so an object answers to every class it is.
#include "tavra/include/NameHash.h"
#include "tavra/include/TavraExport.h"

#include <cstdint>
#include <vector>

namespace tavra {

class TAVRA_API TypeList {
public:
    // False for a null or empty name (hash 0); otherwise the name becomes the current type.
    // Inline, so that a constructor's literal name is hashed when it is compiled.
    bool AddType(const char16_t *typeName) { return typeName && AddHash(NameHash(typeName)); }
    // The same by the name's NameHash (false for 0).
    bool AddHash(uint32_t typeHash);
    bool TypeOf(const char16_t *typeName) const;
    bool TypeOf(uint32_t typeHash) const;

    // The hash last added: the most derived class's.
    uint32_t GetCurrentType() const noexcept;
    const std::vector<uint32_t> &GetTypes() const noexcept;

    // Every object of a class adds the same hashes in the same order, so each
    // sequence is kept once and shared.
    struct Chain;

private:
    const Chain *m_chain = nullptr;
};

} // namespace tavra
