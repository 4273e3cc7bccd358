// Pictrove: indexes the device's pictures for the photo album (installed as
// "\Windows\Pictrove.exe"; the album starts it, or run it by hand after adding
// pictures). Usage: Pictrove [device folder], by default "\My Documents\My Pictures".
#include "platform/commands/album-indexer/AlbumIndexer.h"
#include "platform/text/Utf.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    // The album starts it with an empty command line.
    std::u16string folder = u"\\My Documents\\My Pictures";
    if (argc > 1 && argv[1][0] != '\0')
        folder = platform::text::FromUtf8(argv[1]);
    if (argc > 2) {
        std::fprintf(stderr, "usage: Pictrove [device folder]\n");
        return 2;
    }
    const album_indexer::IndexResult result = album_indexer::AlbumIndexer::Index(folder);
    if (!result.ok) {
        std::fprintf(stderr, "Pictrove: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("Pictrove: %zu items listed", result.listed);
    if (result.skipped)
        std::printf(", %zu names left out (too long, or with ':')", result.skipped);
    std::printf("\n");
    return 0;
}
