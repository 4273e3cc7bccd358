#include "tavra/src/HostPath.h"

#include "platform/text/Utf.h"

#include <algorithm>

namespace tavra {

std::string HostPath(const char16_t *path)
{
    std::string result = platform::text::ToUtf8(path ? std::u16string_view(path) : std::u16string_view());
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

} // namespace tavra
