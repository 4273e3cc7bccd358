#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace tavra {

// The value at time t of curve `curve` (an Interpolate::Value) starting at b and
// changing by c over the total time d. Computed in single precision and
// truncated back to 16.16; unknown ids are linear.
TAVRA_API lodrin::fixed Ease(lodrin::fixed t, lodrin::fixed b, lodrin::fixed c, lodrin::fixed d, int32_t curve);

} // namespace tavra
