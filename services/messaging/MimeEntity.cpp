/*
 * Compares MIME tokens without regard to letter case and looks up content-type parameters, with
 * that comparison as the fallback.
 */
#include "services/messaging/MimeEntity.h"

namespace Trelin::messaging {

namespace {
// Folds A to Z only, whatever the locale; bytes from 0x80 up must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

bool MimeEntity::TokenEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::string MimeEntity::Parameter(const std::string &key) const
{
    const MimeHeader *contentType = Find("content-type");
    if (!contentType)
        return {};
    // Keys keep their case as written; the exact key wins over a caseless one.
    if (const auto it = contentType->parameters.find(key); it != contentType->parameters.end())
        return it->second;
    // The map is sorted by name, so of "CHARSET" and "Charset" a search for "charset" takes
    // "CHARSET".
    for (const auto &[name, value] : contentType->parameters)
        if (TokenEquals(name, key))
            return value;
    return {};
}

} // namespace Trelin::messaging
