/*
 * Holds two tables of faces, one filled by AddFontResource and one by the first FindDeviceFace.
 * Both go through ReadFaces, which asks FreeType for each face's family and style, and
 * ClosestFace, which scores them against a request. Each table has its own mutex. The FreeType
 * lock is taken inside ReadFaces, so it may be acquired while the device folder's lock is held,
 * and the reverse order would risk a deadlock.
 */
#include "platform/gdi/PrivateFonts.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FolderListing.h"
#include "platform/gdi/FontFile.h"
#include "platform/gdi/FreeTypeLibrary.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {

namespace {

struct FileEntry {
    // 0 only in an entry that AddFontResource has just created; RemoveFontResource erases an entry
    // when its count gets back to 0.
    int uses = 0;
    std::vector<std::pair<std::u16string, PrivateFace>> faces;  // folded family, face
};

struct Registry {
    std::mutex lock;
    std::map<std::string, FileEntry> files;
};

// Never destroyed: callers remove their files from static destructors.
Registry &TheRegistry()
{
    static Registry *registry = new Registry;
    return *registry;
}

// Stored families and requested ones both pass through here, so plain equality is enough to
// compare them.
std::u16string Fold(std::u16string_view text)
{
    std::u16string folded(text);
    platform::text::ToLower(folded.data(), folded.size());
    return folded;
}

// FreeType reads the faces from the file's one checked descriptor, never by path: a
// FIFO put among the fonts would hold its opener, and a link out of the device
// root would be read through.
bool ReadFaces(const std::string &path, FileEntry &entry)
{
    const std::shared_ptr<const FontFile> file = FontFile::Open(path);
    if (!file)
        return false;
    // Held until return, since opening, reading and closing faces all use the one shared library.
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Library library = FreeTypeLibrary();
    if (!library)
        return false;
    const auto faceAt = [&](FT_Long index, FT_Face *face) {
        return file->OpenFace(library, index, face) == 0;
    };
    // The number of faces is known only from an open face, so face 0 is opened before the loop,
    // which then reuses it.
    FT_Face face = nullptr;
    if (!faceAt(0, &face))
        return false;
    const FT_Long count = face->num_faces;
    for (FT_Long index = 0; index < count; ++index) {
        // A later face that fails to open is skipped and the rest are kept. PrivateFace keeps the
        // index within the file, so a collection whose face 1 fails yields indices 0 and 2.
        if (index > 0 && !faceAt(index, &face))
            continue;
        // A face without a family name could never be looked up, so it is not stored, but it still
        // has to be closed below.
        if (face->family_name) {
            PrivateFace info{path, int(index), (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                             (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
            entry.faces.emplace_back(Fold(platform::text::FromUtf8(face->family_name)), info);
        }
        FT_Done_Face(face);
    }
    return !entry.faces.empty();
}

using Faces = std::vector<std::pair<std::u16string, PrivateFace>>;

// The closest face of the family to the style: the same style first, then the same
// weight; -1 when none has the family.
int ClosestFace(const Faces &faces, const std::u16string &wanted, bool bold, bool italic, PrivateFace &result)
{
    int best = -1;
    for (const auto &[folded, face] : faces) {
        if (folded != wanted)
            continue;
        // Weight outranks slant: for a bold italic request, a bold face scores 2, an italic one 1
        // and a plain one 0. The strict comparison below keeps the earliest of equals.
        const int score = (face.bold == bold ? 2 : 0) + (face.italic == italic ? 1 : 0);
        if (score > best) {
            best = score;
            result = face;
        }
    }
    return best;
}

struct DeviceFolder {
    std::mutex lock;
    std::string path; // the folder the faces were read from; empty before the first read
    Faces faces;
};

DeviceFolder &TheDeviceFolder()
{
    static DeviceFolder *folder = new DeviceFolder;
    return *folder;
}

// The font files of the device's fonts folder, in name order so that the same
// folder always gives the same face.
Faces ReadDeviceFolder(const std::filesystem::path &folder)
{
    std::vector<std::string> files;
    platform::fs::FolderListing listing(folder.string());
    for (std::string name; listing.Next(name);) {
        std::string extension = std::filesystem::path(name).extension().string();
        // Lower-cased so that names such as A.TTF match too; tolower needs the unsigned char, as a
        // negative value is undefined for it.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (extension == ".ttf" || extension == ".otf" || extension == ".ttc")
            files.push_back((folder / name).string());
    }
    std::sort(files.begin(), files.end());
    Faces faces;
    for (const std::string &file : files) {
        FileEntry entry;
        if (ReadFaces(file, entry))
            faces.insert(faces.end(), entry.faces.begin(), entry.faces.end());
    }
    return faces;
}

} // namespace

int AddFontResource(const std::string &hostPath)
{
    Registry &registry = TheRegistry();
    {
        // This lock ends with the block, so lookups in other threads do not wait while the file is
        // read below.
        std::lock_guard<std::mutex> guard(registry.lock);
        auto found = registry.files.find(hostPath);
        if (found != registry.files.end()) {
            ++found->second.uses;
            return int(found->second.faces.size());
        }
    }
    FileEntry entry;
    if (!ReadFaces(hostPath, entry))
        return 0;
    std::lock_guard<std::mutex> guard(registry.lock);
    FileEntry &stored = registry.files[hostPath];
    // Another thread may have added the same path during the read; its faces then stay and only
    // the count rises.
    if (stored.uses == 0)
        stored.faces = std::move(entry.faces);
    ++stored.uses;
    return int(stored.faces.size());
}

bool RemoveFontResource(const std::string &hostPath)
{
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.files.find(hostPath);
    if (found == registry.files.end())
        return false;
    if (--found->second.uses == 0)
        registry.files.erase(found);
    return true;
}

int FontResourceUseCount(const std::string &hostPath)
{
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.files.find(hostPath);
    return found == registry.files.end() ? 0 : found->second.uses;
}

bool FindPrivateFace(std::u16string_view family, bool bold, bool italic, PrivateFace &result)
{
    const std::u16string wanted = Fold(family);
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    int best = -1;
    for (const auto &[path, entry] : registry.files) {
        PrivateFace candidate;
        const int score = ClosestFace(entry.faces, wanted, bold, italic, candidate);
        // Files are visited in path order, so on equal scores the first path wins. With no match
        // every score is -1 and result is left untouched.
        if (score > best) {
            best = score;
            result = candidate;
        }
    }
    return best >= 0;
}

bool FindDeviceFace(std::u16string_view family, bool bold, bool italic, PrivateFace &result)
{
    DeviceFolder &folder = TheDeviceFolder();
    std::lock_guard<std::mutex> guard(folder.lock);
    const std::filesystem::path path = std::filesystem::path(platform::fs::DeviceRootPath()) / "Windows" / "Fonts";
    // The path is remembered even when no face was found, so a folder is read again only after the
    // device root changes.
    if (folder.path != path.native()) {
        folder.faces = ReadDeviceFolder(path);
        folder.path = path.native();
    }
    return ClosestFace(folder.faces, Fold(family), bold, italic, result) >= 0;
}

} // namespace platform::gdi
