#pragma once

#include "tavra/include/RectF.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// A 16.16 rectangle, eased per component.
class TAVRA_API RectFProperty : public Property<RectF, EasedInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
