#include "platform/gdi/PrivateFonts.h"

#include "platform/gdi/FreeTypeLibrary.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

#include <map>
#include <vector>

namespace platform::gdi {

namespace {

struct FileEntry {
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

std::u16string Fold(std::u16string_view text)
{
    std::u16string folded(text);
    platform::text::ToLower(folded.data(), folded.size());
    return folded;
}

bool ReadFaces(const std::string &path, FileEntry &entry)
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Library library = FreeTypeLibrary();
    if (!library)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return false;
    const FT_Long count = face->num_faces;
    for (FT_Long index = 0; index < count; ++index) {
        if (index > 0 && FT_New_Face(library, path.c_str(), index, &face) != 0)
            continue;
        if (face->family_name) {
            PrivateFace info{path, int(index), (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                             (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
            entry.faces.emplace_back(Fold(platform::text::FromUtf8(face->family_name)), info);
        }
        FT_Done_Face(face);
    }
    return !entry.faces.empty();
}

} // namespace

int AddFontResource(const std::string &hostPath)
{
    Registry &registry = TheRegistry();
    {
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
        for (const auto &[folded, face] : entry.faces) {
            if (folded != wanted)
                continue;
            const int score = (face.bold == bold ? 2 : 0) + (face.italic == italic ? 1 : 0);
            if (score > best) {
                best = score;
                result = face;
            }
        }
    }
    return best >= 0;
}

} // namespace platform::gdi
