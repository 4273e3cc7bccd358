#pragma once
// The operator's downloads library ("AmbrelDownloads.DLL"): content categories
// with rotating thumbnails, notices of new content, and the library's own
// screens. Every operation binds its entry point on first use; without the
// library (or the entry) it answers false, 0 or an empty collection and does
// nothing else. UI thread only.
#include <boost/intrusive_ptr.hpp>

#include "listsources/SimpleCollection.h"
#include "operators/ambrel/AmbrelCategory.h"

namespace Trelin::Operators::Ambrel {

using AmbrelCategoryCollection = SimpleCollection<AmbrelCategory>;

class AmbrelDownloadsWrapper {
public:
    AmbrelDownloadsWrapper();
    virtual ~AmbrelDownloadsWrapper();
    AmbrelDownloadsWrapper(const AmbrelDownloadsWrapper &) = delete;
    AmbrelDownloadsWrapper &operator=(const AmbrelDownloadsWrapper &) = delete;

    // Accepts the new content at once when there is some.
    bool NewContentAvailable();
    bool UpdateNow();
    bool LaunchSettings();
    bool LaunchAbout();
    int GetCategoryCount();
    bool LaunchCategory(const AmbrelCategory &category);
    bool SetNextThumbnail(const AmbrelCategory &category);
    bool LaunchCurrentThumbnail(const AmbrelCategory &category);
    // A new collection (never null), its thumbnails empty.
    boost::intrusive_ptr<AmbrelCategoryCollection> GetCategories();
    // Moves the category to the library's next thumbnail; a false answer leaves it as it was.
    bool GetNextThumbnail(AmbrelCategory &category);

private:
    template <class Fn>
    Fn Entry(const char *name);

    // The library's own object; null when its constructor could not be bound.
    void *m_object = nullptr;
};

} // namespace Trelin::Operators::Ambrel
