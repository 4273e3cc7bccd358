#pragma once
// What a library manager keeps under one library name: the movie's own library,
// or a reference to another movie file whose library loads on first use.
#include "foundation/BString.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/Library.h"
#include "tavra/include/Movie.h"

#include <boost/intrusive_ptr.hpp>

namespace tavra {

class LibraryEntry {
public:
    LibraryEntry() = default;
    LibraryEntry(const LibraryEntry &) = delete;
    LibraryEntry &operator=(const LibraryEntry &) = delete;
    virtual ~LibraryEntry() = default;

    virtual Library *GetLibrary() = 0;
    virtual bool Load(IDeserializerNode::Ptr &node, Movie *movie) = 0;
    // The new count; -1 for an entry that is not counted.
    virtual int AddReference() = 0;
    virtual int RemoveReference() = 0;
    // The file the library comes from; empty for the movie's own library.
    virtual Bstrlib::BString GetPath() const = 0;
};

class LocalLibraryEntry final : public LibraryEntry {
public:
    explicit LocalLibraryEntry(Movie *movie);

    Library *GetLibrary() override { return m_library.get(); }
    bool Load(IDeserializerNode::Ptr &node, Movie *movie) override;
    // The movie's own library is not counted: both report and answer -1.
    int AddReference() override;
    int RemoveReference() override;
    Bstrlib::BString GetPath() const override { return Bstrlib::BString(); }

private:
    boost::intrusive_ptr<Library> m_library;
};

class ReferencedLibraryEntry final : public LibraryEntry {
public:
    // For a document's reference: the path comes with Load.
    explicit ReferencedLibraryEntry(const Bstrlib::BString &localeCode);
    ReferencedLibraryEntry(const Bstrlib::BString &path, const Bstrlib::BString &localeCode);
    // An already loaded movie: the entry never loads one itself.
    ReferencedLibraryEntry(Movie *movie, const Bstrlib::BString &localeCode);

    // Loads the movie (without scenes) on the first call; from then on the library
    // taken then, null when that load failed.
    Library *GetLibrary() override;
    // "Path", taken relative to the referring movie.
    bool Load(IDeserializerNode::Ptr &node, Movie *movie) override;
    int AddReference() override;
    int RemoveReference() override;
    Bstrlib::BString GetPath() const override { return m_path; }

    int GetReferenceCount() const noexcept { return _referenceCount; }
    Movie *GetMovie() const noexcept { return m_movie.get(); }

private:
    int _referenceCount = 0;
    boost::intrusive_ptr<Movie> m_movie;
    Bstrlib::BString m_path;
    // Not counted: the entry's movie holds it.
    Library *m_library = nullptr;
    Bstrlib::BString m_localeCode;
};

} // namespace tavra
