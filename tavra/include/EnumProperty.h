#pragma once

#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tavra {

// A whole number with a table of named values that the owning class fills;
// documents store the number. Keyframes step. Every object of a class shares
// one table; adding a name gives the property a table of its own.
class TAVRA_API EnumProperty : public Property<int, StepInterpolation> {
public:
    struct NamedValue {
        const char16_t *name;
        int value;
    };
    using NameTable = std::vector<std::pair<uint32_t, int>>;  // ascending hash

    using Property::Property;
    using Property::operator=;

    // Later entries under the same name replace earlier ones.
    static std::shared_ptr<const NameTable> MakeNameTable(std::span<const NamedValue> names);
    void SetNameTable(std::shared_ptr<const NameTable> table) { m_names = std::move(table); }

    // A later entry under the same name replaces the earlier one.
    void AddNamedValue(const char16_t *name, int value);
    bool GetNamedValue(uint32_t nameHash, int &value) const;
    bool GetNamedValue(const char16_t *name, int &value) const;

private:
    std::shared_ptr<const NameTable> m_names;
};

} // namespace tavra
