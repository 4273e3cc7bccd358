/*
 * Forwards each call to the operator's downloads library through function pointers that Entry
 * looks up by decorated C++ name. The constructor has the library make one object, which is passed
 * as the first argument of the later calls and handed back in the destructor. Categories come out
 * as a filled collection, and their thumbnails are fetched later, one category at a time, by the
 * category's id.
 */
#include "operators/ambrel/AmbrelDownloadsWrapper.h"

#include "operators/ambrel/AmbrelEntryPoints.h"
#include "operators/ambrel/AmbrelLibraries.h"

namespace Trelin::Operators::Ambrel {
namespace {

// Library strings may be null, for example an out pointer the library left untouched; those become
// an empty BString.
Bstrlib::BString Text(const char16_t *text)
{
    return text ? Bstrlib::BString(text) : Bstrlib::BString();
}

} // namespace

// The cast is unchecked: Fn must match the real signature of the entry that name stands for. A
// null address stays null, so callers test the result before calling. The name must match the
// alias table character for character, otherwise Bind finds nothing.
template <class Fn>
Fn AmbrelDownloadsWrapper::Entry(const char *name)
{
    return reinterpret_cast<Fn>(AmbrelLibraries::Bind(AmbrelLibraries::Library::Downloads, name));
}

AmbrelDownloadsWrapper::AmbrelDownloadsWrapper()
{
    if (auto create = Entry<AmbrelDownloadsCreateFn>("??0AmbrelDownloads@@QAA@XZ"))
        m_object = create();
}

AmbrelDownloadsWrapper::~AmbrelDownloadsWrapper()
{
    // Without an object there is nothing to free, and the library is not loaded just to find that
    // out.
    if (!m_object)
        return;
    if (auto destroy = Entry<AmbrelDownloadsDestroyFn>("??1AmbrelDownloads@@UAA@XZ"))
        destroy(m_object);
}

bool AmbrelDownloadsWrapper::NewContentAvailable()
{
    auto available = Entry<AmbrelDownloadsBoolFn>("?newContentAvailable@AmbrelDownloads@@QAA_NXZ");
    if (!available)
        return false;
    // The answer is taken before the content is accepted, so accepting cannot change what the
    // caller is told. A missing accept entry does not alter the answer either.
    const bool result = available(m_object);
    if (result) {
        if (auto accept = Entry<AmbrelDownloadsVoidFn>("?acceptNewContent@AmbrelDownloads@@QAAXXZ"))
            accept(m_object);
    }
    return result;
}

bool AmbrelDownloadsWrapper::UpdateNow()
{
    auto call = Entry<AmbrelDownloadsBoolFn>("?updateNow@AmbrelDownloads@@QAA_NXZ");
    return call && call(m_object);
}

bool AmbrelDownloadsWrapper::LaunchSettings()
{
    auto call = Entry<AmbrelDownloadsBoolFn>("?launchSettings@AmbrelDownloads@@QAA_NXZ");
    return call && call(m_object);
}

bool AmbrelDownloadsWrapper::LaunchAbout()
{
    auto call = Entry<AmbrelDownloadsBoolFn>("?launchAbout@AmbrelDownloads@@QAA_NXZ");
    return call && call(m_object);
}

int AmbrelDownloadsWrapper::GetCategoryCount()
{
    auto call = Entry<AmbrelDownloadsCountFn>("?getCategoryCount@AmbrelDownloads@@QAAHXZ");
    return call ? call(m_object) : 0;
}

bool AmbrelDownloadsWrapper::LaunchCategory(const AmbrelCategory &category)
{
    auto call = Entry<AmbrelDownloadsIdFn>("?launchCategory@AmbrelDownloads@@QAA_NH@Z");
    return call && call(m_object, category.GetCategoryId());
}

bool AmbrelDownloadsWrapper::SetNextThumbnail(const AmbrelCategory &category)
{
    auto call = Entry<AmbrelDownloadsIdFn>("?setNextThumbnail@AmbrelDownloads@@QAA_NH@Z");
    return call && call(m_object, category.GetCategoryId());
}

bool AmbrelDownloadsWrapper::LaunchCurrentThumbnail(const AmbrelCategory &category)
{
    auto call = Entry<AmbrelDownloadsIdFn>("?actionCurrentThumbnail@AmbrelDownloads@@QAA_NH@Z");
    return call && call(m_object, category.GetCategoryId());
}

boost::intrusive_ptr<AmbrelCategoryCollection> AmbrelDownloadsWrapper::GetCategories()
{
    // Created before any lookup, so the early return below still hands back a valid, empty
    // collection.
    boost::intrusive_ptr<AmbrelCategoryCollection> categories(new AmbrelCategoryCollection());
    if (auto reset = Entry<AmbrelDownloadsVoidFn>("?resetCategories@AmbrelDownloads@@QAAXXZ"))
        reset(m_object);
    auto next = Entry<AmbrelDownloadsNextCategoryFn>("?getNextCategory@AmbrelDownloads@@QAA_NPAPA_W0PAH@Z");
    if (!next)
        return categories;
    // A library that never says "no more" still ends: no operator has this many.
    constexpr int kMostCategories = 10000;
    for (int i = 0; i < kMostCategories; ++i) {
        // Declared afresh in each round, so a field the library does not fill becomes empty text
        // or id 0, not the previous category's value.
        const char16_t *first = nullptr;
        const char16_t *second = nullptr;
        int id = 0;
        if (!next(m_object, &first, &second, &id))
            break;
        // The library hands the icon first and the name second.
        categories->AddItem(AmbrelCategory(Text(second), Text(first), id));
    }
    return categories;
}

bool AmbrelDownloadsWrapper::GetNextThumbnail(AmbrelCategory &category)
{
    auto next = Entry<AmbrelDownloadsNextThumbnailFn>("?getNextThumbnail@AmbrelDownloads@@QAA_NHPAPA_W00PA_N@Z");
    if (!next)
        return false;
    const char16_t *icon = nullptr;
    const char16_t *title = nullptr;
    const char16_t *copyright = nullptr;
    bool isNew = false;
    // The library writes into locals and the category is touched only after it answers true, so a
    // failed call cannot leave a half-changed thumbnail.
    if (!next(m_object, category.GetCategoryId(), &icon, &title, &copyright, &isNew))
        return false;
    category.SetThumbnail(Text(icon), Text(title), Text(copyright), isNew);
    return true;
}

} // namespace Trelin::Operators::Ambrel
