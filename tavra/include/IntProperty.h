#pragma once

#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// A whole number; keyframes move in straight lines on integers.
class TAVRA_API IntProperty : public Property<int, LinearIntegerInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
