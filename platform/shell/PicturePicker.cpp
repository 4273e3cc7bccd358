/*
 * Answers a picture request without a user, by listing the picker folder and taking the first
 * picture by name. PickPicture records the request before it looks at the folder, so cancelled
 * calls and paths that do not fit are counted too. The two readers copy that record out under the
 * same mutex.
 */
#include "platform/shell/PicturePicker.h"

#include "platform/fs/CePath.h"
#include "platform/fs/FolderListing.h"
#include "platform/text/Utf.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace platform::shell {
namespace {

std::mutex g_mutex;
PickRequest g_last;
unsigned g_count = 0;

// Only what follows the last dot counts, in either case: A.PNG is a picture, a.png.txt is not.
bool IsPicture(const std::string &name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "bmp" ||
           extension == "gif";
}

} // namespace

bool PickPicture(const PickRequest &request, std::u16string &path, std::size_t capacity)
{
    {
        std::lock_guard lock(g_mutex);
        g_last = request;
        ++g_count;
    }
    platform::fs::FolderListing listing(platform::fs::HostPath(kPickerFolder));
    std::vector<std::string> names;
    for (std::string name; listing.Next(name);) {
        struct stat info;
        // The name alone is not enough: a folder called a.png is passed over.
        if (IsPicture(name) && listing.Look(name, info, true) && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    if (names.empty())
        return false;
    // Compared byte by byte, so capitals come first: B.jpg is chosen before a.jpg.
    std::sort(names.begin(), names.end());
    std::u16string chosen = std::u16string(kPickerFolder) + u"\\" + platform::text::FromUtf8(names.front());
    if (chosen.size() + 1 > capacity)
        return false;
    path = std::move(chosen);
    return true;
}

PickRequest LastPickRequest()
{
    std::lock_guard lock(g_mutex);
    return g_last;
}

unsigned PickRequestCount()
{
    std::lock_guard lock(g_mutex);
    return g_count;
}

} // namespace platform::shell
