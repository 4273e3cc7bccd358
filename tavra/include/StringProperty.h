#pragma once

#include "foundation/BString.h"
#include "tavra/include/KeyframeInterpolation.h"
#include "tavra/include/Property.h"

namespace tavra {

// A text; keyframes step. Get returns a copy.
class TAVRA_API StringProperty : public Property<Bstrlib::BString, StepInterpolation> {
public:
    using Property::Property;
    using Property::operator=;
};

} // namespace tavra
