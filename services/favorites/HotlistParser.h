#pragma once
// The browser's hotlist text: a header line, an option
// line that must say "encoding=utf8" and "version=3", then "#URL" bookmarks,
// "#FOLDER" folders and "-" folder ends, one field per line. Hotlists in the wild
// write "NAME=..." and some writers "NAME==..."; both are read, and a bookmark's
// fields may come in any order. A malformed entry ends the parse and keeps what
// was read before it.
#include <cstdint>
#include <string_view>

#include <boost/intrusive_ptr.hpp>

#include "services/favorites/WebFavoriteLoader.h"

namespace Trelin::Services::WebFavorites {

// Null when the header or the option line do not match. The text has no
// byte-order mark.
boost::intrusive_ptr<WebFavoriteCollection> ParseHotlist(std::string_view text, bool skipFolderContents,
                                                         std::uint32_t maximumCount);

} // namespace Trelin::Services::WebFavorites
