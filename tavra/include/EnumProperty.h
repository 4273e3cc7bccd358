#pragma once

#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tavra {

// A whole number with a table of named values that the owning class fills;
// documents store the number. Keyframes step.
class TAVRA_API EnumProperty : public Property<int, StepInterpolation> {
public:
    using Property::Property;
    using Property::operator=;

    // A later entry under the same name replaces the earlier one.
    void AddNamedValue(const char16_t *name, int value);
    bool GetNamedValue(uint32_t nameHash, int &value) const;
    bool GetNamedValue(const char16_t *name, int &value) const;

private:
    std::vector<std::pair<uint32_t, int>> m_names;  // ascending hash
};

} // namespace tavra
