#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// A 16.16 number; keyframes linear, interpolations along any easing curve.
class TAVRA_API FixedProperty : public Property<lodrin::fixed, EasedInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
