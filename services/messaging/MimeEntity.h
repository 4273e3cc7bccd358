#pragma once
// One entity of a MIME message: the message itself or one part of a multipart
// body, with its headers keyed by lower-case name.
#include <map>
#include <string>
#include <string_view>

namespace Trelin::messaging {

struct MimeHeader {
    std::string name;  // lower case
    std::string value; // for "content-type" only the part before the first ";"
    std::map<std::string, std::string> parameters;
};

struct MimeEntity {
    explicit MimeEntity(MimeEntity *parentEntity = nullptr)
        : parent(parentEntity), depth(parentEntity ? parentEntity->depth + 1 : 0)
    {
    }

    std::string type;
    std::string subtype;
    std::map<std::string, MimeHeader> headers;
    MimeEntity *parent;
    // Levels of multipart nesting above this entity.
    int depth;

    // Null when the header is absent.
    const MimeHeader *Find(const std::string &name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? nullptr : &it->second;
    }
    // A content-type parameter, empty when absent.
    std::string Parameter(const std::string &key) const;

    // MIME's type, subtype, encoding and parameter names ignore letter case.
    static bool TokenEquals(std::string_view a, std::string_view b);
};

// Parts nested deeper than this are not read at all: a hostile message cannot
// make the parser chain (and its recursion) grow without bound.
constexpr int kMaxMimeDepth = 64;

} // namespace Trelin::messaging
