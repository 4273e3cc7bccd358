#pragma once

#include "tavra/include/Vector3.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// Three 16.16 components, eased per component.
class TAVRA_API Vector3Property : public Property<Vector3, EasedInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
