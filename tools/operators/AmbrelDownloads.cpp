// Our own downloads library for the operator edition: three categories, each with
// a few thumbnails that rotate, one notice of new content until it is accepted.
// The emulated device's DWORD "AmbrelDownloadsFails" (HKLM
// Software\Trelin\EmulatedDevice) set to 1 makes every call fail.
#include <cstdint>

#include "operators/ambrel/AmbrelEntryPoints.h"
#include "platform/registry/DeviceRegistry.h"

namespace {

struct Thumbnail {
    const char16_t *icon;
    const char16_t *title;
    const char16_t *copyright;
    bool isNew;
};

// Callers know a category by its id, while the code works with its position in kCategories: id 12
// is position 1.
struct Category {
    const char16_t *icon;
    const char16_t *name;
    int id;
    // The count of three is repeated as the modulus in setNextThumbnail, so the two have to change
    // together.
    Thumbnail thumbnails[3];
};

// The strings are literals with static lifetime, so pointers handed out stay valid after the
// handle is destroyed and are not the caller's to free.
constexpr Category kCategories[] = {
    {u"\\Windows\\ambrel\\tones.png", u"Ring tones", 11,
     {{u"\\Windows\\ambrel\\tone1.png", u"Morning Bells", u"(c) Loamfield Audio", true},
      {u"\\Windows\\ambrel\\tone2.png", u"Harbour Horn", u"(c) Loamfield Audio", false},
      {u"\\Windows\\ambrel\\tone3.png", u"Quiet Chime", u"(c) Pellow Sound", false}}},
    {u"\\Windows\\ambrel\\games.png", u"Games", 12,
     {{u"\\Windows\\ambrel\\game1.png", u"Tile Drift", u"(c) Ornack Games", false},
      {u"\\Windows\\ambrel\\game2.png", u"Orbit Run", u"(c) Ornack Games", true},
      {u"\\Windows\\ambrel\\game3.png", u"Pocket Chess", u"(c) Vennel Play", false}}},
    {u"\\Windows\\ambrel\\pictures.png", u"Wallpapers", 13,
     {{u"\\Windows\\ambrel\\wall1.png", u"Dune Light", u"(c) Tessaly Studio", false},
      {u"\\Windows\\ambrel\\wall2.png", u"Night Pier", u"(c) Tessaly Studio", false},
      {u"\\Windows\\ambrel\\wall3.png", u"Moss Stones", u"(c) Tessaly Studio", true}}},
};
constexpr int kCategoryCount = sizeof kCategories / sizeof kCategories[0];

// State of one handle; two handles step through categories and thumbnails independently.
struct Downloads {
    // Runs from 0 to kCategoryCount; at the upper end the listing is exhausted until it is reset.
    int cursor = 0;
    // The thumbnail each category shows, 0 to 2, indexed by position in kCategories and not by id.
    int thumbnail[kCategoryCount] = {};
    bool newContent = true;
};

// Any nonzero value counts as failing. The registry is asked on each call, so a handle already
// open follows a change.
bool Fails()
{
    return platform::registry::ReadDword(platform::registry::HKEY_LOCAL_MACHINE, platform::registry::kEmulationKey,
                                      u"AmbrelDownloadsFails") != 0;
}

// Gives the position for an id, or -1 when no category has it, which callers must rule out before
// indexing.
int IndexOf(int id)
{
    for (int i = 0; i < kCategoryCount; ++i) {
        if (kCategories[i].id == id)
            return i;
    }
    return -1;
}

// A plain cast with no check: null stays null, so callers test the handle before using a member.
Downloads *Self(void *self)
{
    return static_cast<Downloads *>(self);
}

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void *AmbrelDownloads_Create()
{
    return new Downloads();
}

EXPORT void AmbrelDownloads_Destroy(void *self)
{
    delete Self(self);
}

EXPORT void AmbrelDownloads_resetCategories(void *self)
{
    // Rewinds the category listing only; the thumbnail positions and the notice stay as they are.
    if (self)
        Self(self)->cursor = 0;
}

EXPORT int AmbrelDownloads_getCategoryCount(void *self)
{
    return self && !Fails() ? kCategoryCount : 0;
}

EXPORT bool AmbrelDownloads_getNextCategory(void *self, const char16_t **first, const char16_t **second, int *id)
{
    // The null test has to come first, as the cursor is read through the handle. On failure the
    // out parameters are left unwritten.
    if (!self || Fails() || Self(self)->cursor >= kCategoryCount)
        return false;
    // The cursor moves on with each success: after ids 11, 12 and 13 it is 3, and the next call
    // returns false.
    const Category &category = kCategories[Self(self)->cursor++];
    *first = category.icon;
    *second = category.name;
    *id = category.id;
    return true;
}

EXPORT bool AmbrelDownloads_getNextThumbnail(void *self, int id, const char16_t **icon, const char16_t **title,
                                             const char16_t **copyright, bool *isNew)
{
    const int index = IndexOf(id);
    if (!self || Fails() || index < 0)
        return false;
    // Reading does not advance the rotation, so repeated calls give the same thumbnail until
    // setNextThumbnail moves it.
    const Thumbnail &thumbnail = kCategories[index].thumbnails[Self(self)->thumbnail[index]];
    *icon = thumbnail.icon;
    *title = thumbnail.title;
    *copyright = thumbnail.copyright;
    *isNew = thumbnail.isNew;
    return true;
}

EXPORT bool AmbrelDownloads_setNextThumbnail(void *self, int id)
{
    const int index = IndexOf(id);
    if (!self || Fails() || index < 0)
        return false;
    int &current = Self(self)->thumbnail[index];
    // Wraps round: 0, 1, 2, then 0 again.
    current = (current + 1) % 3;
    return true;
}

EXPORT bool AmbrelDownloads_launchCategory(void *self, int id)
{
    return self && !Fails() && IndexOf(id) >= 0;
}

EXPORT bool AmbrelDownloads_actionCurrentThumbnail(void *self, int id)
{
    return self && !Fails() && IndexOf(id) >= 0;
}

EXPORT bool AmbrelDownloads_launchSettings(void *self)
{
    return self && !Fails();
}

EXPORT bool AmbrelDownloads_launchAbout(void *self)
{
    return self && !Fails();
}

EXPORT bool AmbrelDownloads_updateNow(void *self)
{
    return self && !Fails();
}

EXPORT bool AmbrelDownloads_newContentAvailable(void *self)
{
    // Asking does not clear the notice.
    return self && !Fails() && Self(self)->newContent;
}

EXPORT void AmbrelDownloads_acceptNewContent(void *self)
{
    if (self)
        Self(self)->newContent = false;
}
