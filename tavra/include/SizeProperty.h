#pragma once

#include "tavra/include/Size.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// Width and height in 16.16, eased per component.
class TAVRA_API SizeProperty : public Property<Size, EasedInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
