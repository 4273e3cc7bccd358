/*
 * Changes reference counts through the intrusive_ptr hooks; a null object is skipped, so neither
 * hook is called with one.
 */
#include "swig/CountedValue.h"

#include <boost/intrusive_ptr.hpp>

namespace Trelin::swig {

void AddReference(const RefCounted *object)
{
    if (object)
        intrusive_ptr_add_ref(object);
}

void ReleaseReference(const RefCounted *object)
{
    if (object)
        intrusive_ptr_release(object);
}

} // namespace Trelin::swig
