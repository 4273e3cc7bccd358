// Hotlist files are the browser's, and anyone can write them: a parse answers
// nothing or bookmarks, each made of text the file held.
#include "services/favorites/HotlistParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Trelin::Services::WebFavorites;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const bool skip : {false, true}) {
        auto result = ParseHotlist(text, skip, size % 7 == 0 ? 2u : WebFavoriteLoader::kNoLimit);
        if (!result)
            continue;
        // Every bookmark takes at least its marker and two fields from the text.
        if (static_cast<size_t>(result->GetCount()) * 8 > size)
            std::abort();
        for (int i = 0; i < result->GetCount(); ++i) {
            const WebFavorite *favorite = result->GetItem(i);
            if (!favorite || favorite->Id < 0 || static_cast<size_t>(favorite->Url.length()) > size)
                std::abort();
        }
    }
    return 0;
}
