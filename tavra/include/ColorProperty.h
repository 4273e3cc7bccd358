#pragma once

#include "tavra/include/Color.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// Four 8-bit channels; keyframes move each channel in a straight line.
class TAVRA_API ColorProperty : public Property<Color, LinearIntegerInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
