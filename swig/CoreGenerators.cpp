/*
 * Changes reference counts through the intrusive_ptr hooks, passing the pointer on without a null
 * test.
 */
#include "swig/CoreGenerators.h"

namespace Trelin::swig {

void AddReference(const RefCounted *object) { intrusive_ptr_add_ref(object); }

void ReleaseReference(const RefCounted *object) { intrusive_ptr_release(object); }

} // namespace Trelin::swig
