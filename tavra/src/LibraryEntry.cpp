/*
 * Implements the two kinds of library entry: one owns its library outright, the other finds it
 * through a movie that it may have to load first.
 */
#include "tavra/src/LibraryEntry.h"

#include "tavra/include/Debug.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Path.h"

namespace tavra {

LocalLibraryEntry::LocalLibraryEntry(Movie *movie) : m_library(new Library)
{
    // Without a movie here, the library gets one when Load passes it on.
    if (movie)
        m_library->Initialize(movie);
}

bool LocalLibraryEntry::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    return m_library->Load(node, movie);
}

int LocalLibraryEntry::AddReference()
{
    // Counting a local entry is a caller's mistake, hence the assertion.
    TAVRA_ASSERT(false);
    return -1;
}

int LocalLibraryEntry::RemoveReference()
{
    TAVRA_ASSERT(false);
    return -1;
}

ReferencedLibraryEntry::ReferencedLibraryEntry(const Bstrlib::BString &localeCode) : m_localeCode(localeCode) {}

ReferencedLibraryEntry::ReferencedLibraryEntry(const Bstrlib::BString &path, const Bstrlib::BString &localeCode)
    : m_path(path), m_localeCode(localeCode)
{
}

ReferencedLibraryEntry::ReferencedLibraryEntry(Movie *movie, const Bstrlib::BString &localeCode)
    : m_movie(movie), m_localeCode(localeCode)
{
    if (!movie)
        return;
    m_path = movie->GetPath();
    if (LibraryManager *manager = LibraryManager::Of(movie))
        m_library = manager->GetLibrary(movie, false);
}

Library *ReferencedLibraryEntry::GetLibrary()
{
    // The movie pointer is set before the load and its result is not consulted, so a failed load
    // is not tried again.
    if (!m_movie) {
        m_movie = new Movie;
        m_movie->Load(m_path, m_localeCode, true);
        if (LibraryManager *manager = LibraryManager::Of(m_movie.get()))
            m_library = manager->GetLibrary(m_movie.get(), false);
    }
    return m_library;
}

bool ReferencedLibraryEntry::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    Bstrlib::BString value;
    if (!node || !node->GetValue(NameHash(u"Path"), value))
        return false;
    // Only resolves the path; the movie itself is opened by the first GetLibrary, which must
    // therefore come later.
    return CombinePath(movie ? movie->GetPath() : Bstrlib::BString(), value, m_path);
}

int ReferencedLibraryEntry::AddReference()
{
    return ++_referenceCount;
}

int ReferencedLibraryEntry::RemoveReference()
{
    --_referenceCount;
    // Removing more references than were added gives -1 and trips this. Nothing is freed at 0; the
    // caller acts on the returned count.
    TAVRA_ASSERT(_referenceCount > -1);
    return _referenceCount;
}

} // namespace tavra
