#pragma once
// The children of a dialog item, as scripts and list generators see them.
#include "foundation/SimplePtrCollection.h"

namespace Trelin {

class DialogItem;

class DialogItemCollection : public SimplePtrCollection<DialogItem> {
public:
    static void *s_pvSwigType;
};

} // namespace Trelin
