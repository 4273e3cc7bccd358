#pragma once
// One per movie: maps library names to the movie's own library and to the
// libraries of other movie files. A name is the lower-cased stem of a file name,
// derived afresh on every call, so a full path, a file name or a name all find
// the same entry.
#include "foundation/BString.h"
#include "foundation/RefCounted.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/URL.h"

#include <map>
#include <memory>

namespace tavra {

class Library;
class LibraryEntry;
class Movie;

class TAVRA_API LibraryManager : public RefCounted {
public:
    LibraryManager();
    LibraryManager(const LibraryManager &) = delete;
    LibraryManager &operator=(const LibraryManager &) = delete;
    ~LibraryManager() override;

    // The movie's own library from its "LibraryManager" node, then one entry per
    // "LibraryReference" (first of a name wins). False when the node is missing.
    // Referenced movies load with localeCode.
    bool Load(IDeserializerNode::Ptr &movieNode, Movie *movie, const Bstrlib::BString &localeCode);
    // A new, empty library for the movie.
    bool InitializeNewLocalLibrary(Movie *movie);

    // Adds the entry when the name is new, then counts one reference to it.
    bool AddReferencedLibrary(const Bstrlib::BString &path);
    bool AddReferencedLibrary(Movie *movie);
    // Counts one reference down; the entry goes with the last. False when absent.
    bool RemoveReferencedLibrary(const Bstrlib::BString &pathOrName);
    bool RemoveReferencedLibrary(Movie *movie);

    // Null when no entry has the name. A referenced movie loads on first use.
    Library *GetLibrary(const Bstrlib::BString &pathOrName, bool addReference);
    Library *GetLibrary(Movie *movie, bool addReference);
    Library *GetLibrary(const lodrin::URL &url, bool addReference);

    const Bstrlib::BString &GetLocaleCode() const noexcept { return m_localeCode; }
    void SetLocaleCode(const Bstrlib::BString &code) { m_localeCode = code; }
    int GetEntryCount() const noexcept { return static_cast<int>(m_entries.size()); }
    bool HasEntry(const Bstrlib::BString &pathOrName) const;
    // The file an entry's library comes from; empty for the movie's own and for none.
    Bstrlib::BString GetLibraryPath(const Bstrlib::BString &pathOrName) const;

    // "local" for an empty path; else the file name up to its last dot, lower-cased.
    static Bstrlib::BString ConvertPathToLibraryName(const Bstrlib::BString &path);
    // "local" for an empty URL; else the file name up to its first dot, lower-cased.
    static Bstrlib::BString ConvertPathToLibraryName(const lodrin::URL &url);
    // The manager that holds the movie's libraries; null for none.
    static LibraryManager *Of(Movie *movie);

private:
    // Keeps the first entry of a name; a later one is deleted.
    void Insert(const Bstrlib::BString &name, std::unique_ptr<LibraryEntry> entry);
    LibraryEntry *Find(const Bstrlib::BString &pathOrName) const;

    std::map<Bstrlib::BString, std::unique_ptr<LibraryEntry>> m_entries;
    Bstrlib::BString m_localeCode;
};

} // namespace tavra
