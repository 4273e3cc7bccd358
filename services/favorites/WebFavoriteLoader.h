#pragma once
// A source of the browser's bookmarks: loads them into a collection, and tells
// whether its data changed since.
#include <cstdint>
#include <limits>

#include <boost/intrusive_ptr.hpp>

#include "listsources/SimpleCollection.h"
#include "services/favorites/WebFavorite.h"

namespace Trelin::Services::WebFavorites {

using WebFavoriteCollection = Trelin::SimpleCollection<WebFavorite>;

class WebFavoriteLoader {
public:
    static constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();

    virtual ~WebFavoriteLoader() = default;
    // Null when the source cannot be read or is not a hotlist.
    virtual boost::intrusive_ptr<WebFavoriteCollection> Load(bool skipFolderContents = false,
                                                             std::uint32_t maximumCount = kNoLimit) = 0;
    virtual bool IsDataStaleSinceLoad() = 0;

    static void *s_pvSwigType;
};

} // namespace Trelin::Services::WebFavorites
