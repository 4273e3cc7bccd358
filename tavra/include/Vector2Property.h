#pragma once

#include "tavra/include/Vector2.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// Two 16.16 components, eased per component.
class TAVRA_API Vector2Property : public Property<Vector2, EasedInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
