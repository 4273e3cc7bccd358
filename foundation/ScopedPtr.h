#pragma once
// The single-owner pointer of objects that are not reference counted: it
// deletes the held object when destroyed, and on reset stores the new object
// before deleting the old one (std::unique_ptr does exactly that). Deletion
// goes through the pointer's own type, so a class without a virtual
// destructor is held by its exact type.
#include <memory>

namespace lodrin {

template <typename T>
using scoped_ptr = std::unique_ptr<T>;

} // namespace lodrin
