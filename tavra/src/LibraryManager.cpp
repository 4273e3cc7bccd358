/*
 * Keeps library entries in one map keyed by a lowercased name, and turns whatever the caller holds
 * (path, name, movie or URL) into that key first. Load fills the map from a deserialized node; the
 * add and remove calls then change it and the reference counts of its entries. Lookups, adds and
 * removes share ConvertPathToLibraryName, so a change to that naming changes which entries meet
 * under one key.
 */
#include "tavra/include/LibraryManager.h"

#include "tavra/include/Library.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Path.h"
#include "tavra/src/LibraryEntry.h"

#include <string_view>

namespace tavra {

using Bstrlib::BString;

namespace {

BString LowerCased(std::u16string_view text)
{
    BString result(text);
    result.tolower();
    return result;
}

} // namespace

LibraryManager::LibraryManager() = default;

// Defined here, where LibraryEntry is a complete type, because the map's unique_ptrs need that to
// delete their entries.
LibraryManager::~LibraryManager() = default;

LibraryManager *LibraryManager::Of(Movie *movie)
{
    return movie ? movie->GetLibraryManager() : nullptr;
}

BString LibraryManager::ConvertPathToLibraryName(const BString &path)
{
    if (path.length() == 0)
        return BString(u"local");
    PathParts parts;
    SplitPath(path, parts);
    return LowerCased(parts.fileName.view());
}

// Takes what follows the last slash or backslash, then cuts at the first question mark and the
// first dot: a path of Dir/Skins.Main.bin?v=2 gives skins. A mark that isn't found gives npos, and
// substr then keeps the whole text.
BString LibraryManager::ConvertPathToLibraryName(const lodrin::URL &url)
{
    if (url.GetType() == lodrin::URLType::Empty)
        return BString(u"local");
    const BString path = url.GetPath();
    std::u16string_view name = path.view();
    const std::size_t separator = name.find_last_of(u"\\/");
    if (separator != std::u16string_view::npos)
        name.remove_prefix(separator + 1);
    name = name.substr(0, name.find(u'?'));
    return LowerCased(name.substr(0, name.find(u'.')));
}

// try_emplace leaves a name already in the map with its first entry; the new one is destroyed on
// return.
void LibraryManager::Insert(const BString &name, std::unique_ptr<LibraryEntry> entry)
{
    m_entries.try_emplace(name, std::move(entry));
}

LibraryEntry *LibraryManager::Find(const BString &pathOrName) const
{
    const auto found = m_entries.find(ConvertPathToLibraryName(pathOrName));
    return found == m_entries.end() ? nullptr : found->second.get();
}

bool LibraryManager::HasEntry(const BString &pathOrName) const
{
    return Find(pathOrName) != nullptr;
}

BString LibraryManager::GetLibraryPath(const BString &pathOrName) const
{
    const LibraryEntry *entry = Find(pathOrName);
    return entry ? entry->GetPath() : BString();
}

bool LibraryManager::Load(IDeserializerNode::Ptr &movieNode, Movie *movie, const BString &localeCode)
{
    // Kept before the first exit, so entries added later are given this locale even when the node
    // holds no manager.
    m_localeCode = localeCode;
    IDeserializerNode::Ptr managerNode;
    if (!movieNode || !movieNode->GetChild(NameHash(u"LibraryManager"), managerNode) || !managerNode)
        return false;

    // The local entry goes in ahead of the references: Insert keeps the first under a name, so a
    // reference with the movie's own name can't replace it.
    auto local = std::make_unique<LocalLibraryEntry>(movie);
    local->Load(managerNode, movie);
    Insert(ConvertPathToLibraryName(movie ? movie->GetPath() : BString()), std::move(local));

    IDeserializerNode::List references;
    if (!managerNode->GetChildren(NameHash(u"LibraryReference"), references))
        return false;
    for (IDeserializerNode::Ptr &referenceNode : references) {
        auto entry = std::make_unique<ReferencedLibraryEntry>(m_localeCode);
        entry->Load(referenceNode, movie);
        // Worked out before the call below, since entry might already be moved from when the other
        // argument is evaluated.
        const BString name = ConvertPathToLibraryName(entry->GetPath());
        Insert(name, std::move(entry));
    }
    return true;
}

bool LibraryManager::InitializeNewLocalLibrary(Movie *movie)
{
    Insert(ConvertPathToLibraryName(movie ? movie->GetPath() : BString()), std::make_unique<LocalLibraryEntry>(movie));
    return true;
}

bool LibraryManager::AddReferencedLibrary(const BString &path)
{
    const BString name = ConvertPathToLibraryName(path);
    auto found = m_entries.find(name);
    // Only a missing name builds an entry; either way the call adds one reference, which
    // RemoveReferencedLibrary takes back.
    if (found == m_entries.end())
        found = m_entries.emplace(name, std::make_unique<ReferencedLibraryEntry>(path, m_localeCode)).first;
    found->second->AddReference();
    return true;
}

bool LibraryManager::AddReferencedLibrary(Movie *movie)
{
    const BString path = movie ? movie->GetPath() : BString();
    const BString name = ConvertPathToLibraryName(path);
    auto found = m_entries.find(name);
    if (found == m_entries.end())
        found = m_entries.emplace(name, std::make_unique<ReferencedLibraryEntry>(movie, m_localeCode)).first;
    found->second->AddReference();
    return true;
}

bool LibraryManager::RemoveReferencedLibrary(const BString &pathOrName)
{
    const auto found = m_entries.find(ConvertPathToLibraryName(pathOrName));
    if (found == m_entries.end())
        return false;
    // Losing the last reference destroys the entry, so pointers got from Find dangle after this.
    if (found->second->RemoveReference() == 0)
        m_entries.erase(found);
    return true;
}

bool LibraryManager::RemoveReferencedLibrary(Movie *movie)
{
    return RemoveReferencedLibrary(movie ? movie->GetPath() : BString());
}

// An unknown name gives null and takes no reference. With addReference the count goes up before
// the entry is asked for its library, whatever that returns.
Library *LibraryManager::GetLibrary(const BString &pathOrName, bool addReference)
{
    LibraryEntry *entry = Find(pathOrName);
    if (!entry)
        return nullptr;
    if (addReference)
        entry->AddReference();
    return entry->GetLibrary();
}

Library *LibraryManager::GetLibrary(Movie *movie, bool addReference)
{
    return GetLibrary(movie ? movie->GetPath() : BString(), addReference);
}

Library *LibraryManager::GetLibrary(const lodrin::URL &url, bool addReference)
{
    // Without the scheme too: the path splitter would take "scheme:" for the whole path.
    return GetLibrary(url.ToString(lodrin::URLParts::All), addReference);
}

} // namespace tavra
