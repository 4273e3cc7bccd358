#include "tavra/include/MovieClip.h"

namespace tavra {

MovieClip::MovieClip()
{
    SetTypeName(u"MovieClip");
    AddType(u"MovieClip");
}

} // namespace tavra
