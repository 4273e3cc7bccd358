#pragma once

#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// A bool; keyframes step.
class TAVRA_API BoolProperty : public Property<bool, StepInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
