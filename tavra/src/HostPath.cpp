#include "tavra/src/HostPath.h"

#include "platform/text/Utf.h"
#include "tavra/src/HashedPath.h"

#include <algorithm>

namespace tavra {

namespace {

std::string MapPath(const char16_t *path)
{
    std::string result = platform::text::ToUtf8(path ? std::u16string_view(path) : std::u16string_view());
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

} // namespace

std::string HostPath(const char16_t *path)
{
    return HashedPath::Process().Resolve(path, MapPath);
}

} // namespace tavra
