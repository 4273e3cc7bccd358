#pragma once
// The browser's hotlist file as a bookmark source (see HotlistParser.h for the
// text). The file is read whole at each Load and closed again; its last write
// time is kept so that IsDataStaleSinceLoad can tell a rewrite.
#include <cstdint>

#include "foundation/BString.h"
#include "services/favorites/WebFavoriteLoader.h"

namespace Trelin::Services::WebFavorites {

class OperaFavoriteLoader : public WebFavoriteLoader {
public:
    // Larger files are refused: no hotlist comes near it.
    static constexpr int kMaximumFileSize = 16 * 1024 * 1024;

    // A device path; nothing is read yet.
    explicit OperaFavoriteLoader(Bstrlib::BString path);
    ~OperaFavoriteLoader() override;

    boost::intrusive_ptr<WebFavoriteCollection> Load(bool skipFolderContents = false,
                                                     std::uint32_t maximumCount = kNoLimit) override;
    // Before the first Load (and after a Load that could not read the file) the
    // data counts as stale.
    bool IsDataStaleSinceLoad() override;

    static void *s_pvSwigType;

private:
    Bstrlib::BString m_path;
    bool m_skipFolderContents = false;
    boost::intrusive_ptr<WebFavoriteCollection> m_result;
    bool m_haveLoadTime = false;
    std::uint64_t m_lastWriteTime = 0;
};

} // namespace Trelin::Services::WebFavorites
