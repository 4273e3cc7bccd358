#pragma once
// The sequential generator family: the interface a sequential list view and its
// layout drive, the generator over script extension events, the one over library
// characters and the one whose items scripts make.
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/LUASequentialGenerator.h"
#include "tavra/include/SequentialItemGeneratorBase.h"
#include "tavra/include/SequentialLibraryGenerator.h"

#include "foundation/LuaObjectRef.h"

namespace tavra {

// The engine's own instances; other modules use these rather than make copies.
extern template class SequentialItemGeneratorBase<int>;
extern template class SequentialItemGeneratorBase<lodrin::LuaObjectRef>;
extern template class SequentialLibraryGenerator<int>;
extern template class SequentialLibraryGenerator<lodrin::LuaObjectRef>;
extern template class LUASequentialGenerator<int>;

} // namespace tavra
