#pragma once

#include "tavra/include/Rect.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// A whole-number rectangle; its owner registers it as not animatable.
class TAVRA_API RectProperty : public Property<Rect, EasedInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
