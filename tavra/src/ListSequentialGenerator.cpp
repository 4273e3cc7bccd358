/*
 * Instantiates the sequential generator templates for int and Lua object elements, and the
 * LUASequentialGenerator for int alone.
 */
#include "tavra/include/ListSequentialGenerator.h"

namespace tavra {

template class SequentialItemGeneratorBase<int>;
template class SequentialItemGeneratorBase<lodrin::LuaObjectRef>;
template class SequentialLibraryGenerator<int>;
template class SequentialLibraryGenerator<lodrin::LuaObjectRef>;
template class LUASequentialGenerator<int>;

} // namespace tavra
