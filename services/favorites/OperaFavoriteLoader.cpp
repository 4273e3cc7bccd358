/*
 * Reads a whole hotlist file into memory, has ParseHotlist turn it into a collection, and keeps
 * both the result and the file's write time. IsDataStaleSinceLoad later compares that time with
 * the file's current one.
 */
#include "services/favorites/OperaFavoriteLoader.h"

#include "platform/fs/File.h"
#include "platform/fs/FileTime.h"
#include "services/favorites/HotlistParser.h"

#include <string>

namespace Trelin::Services::WebFavorites {

// g++ 12 takes the release of a collection (reference count in its second base)
// for a delete at an offset into the allocation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"

void *FILETIME::s_pvSwigType = nullptr;
void *WebFavorite::s_pvSwigType = nullptr;
void *WebFavoriteLoader::s_pvSwigType = nullptr;
void *OperaFavoriteLoader::s_pvSwigType = nullptr;

OperaFavoriteLoader::OperaFavoriteLoader(Bstrlib::BString path) : m_path(std::move(path)) {}

OperaFavoriteLoader::~OperaFavoriteLoader() = default;

boost::intrusive_ptr<WebFavoriteCollection> OperaFavoriteLoader::Load(bool skipFolderContents,
                                                                      std::uint32_t maximumCount)
{
    // Released first, so a load that fails leaves no earlier result behind.
    m_result.reset();
    m_skipFolderContents = skipFolderContents;

    platform::fs::File file;
    if (!file.Open(m_path.view(), platform::fs::File::Mode::Read))
        return nullptr;
    std::uint64_t writeTime = 0;
    const int size = file.Size();
    if (size < 0 || size > kMaximumFileSize || !platform::fs::GetLastWriteTime(m_path.view(), writeTime))
        return nullptr;
    // Recorded before the read, so a later write shows up as newer. It stays recorded even if
    // reading or parsing then fails.
    m_lastWriteTime = writeTime;
    m_haveLoadTime = true;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && file.Read(text.data(), size) != size)
        return nullptr;
    file.Close();

    std::string_view view(text);
    // Drops a UTF-8 byte-order mark, as the parser expects the header at the first byte.
    if (view.size() > 2 && view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    m_result = ParseHotlist(view, m_skipFolderContents, maximumCount);
    return m_result;
}

bool OperaFavoriteLoader::IsDataStaleSinceLoad()
{
    std::uint64_t writeTime = 0;
    // A file whose time cannot be read counts as not stale, even before the first load.
    if (!platform::fs::GetLastWriteTime(m_path.view(), writeTime))
        return false;
    // With 100 recorded, a time of 101 is stale, while 100 or 99 is not.
    return !m_haveLoadTime || m_lastWriteTime < writeTime;
}

#pragma GCC diagnostic pop

} // namespace Trelin::Services::WebFavorites
