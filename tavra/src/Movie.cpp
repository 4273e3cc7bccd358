#include "tavra/include/Movie.h"

#include "tavra/include/Platform.h"

namespace tavra {

Movie::~Movie()
{
    delete m_platform;
}

} // namespace tavra
