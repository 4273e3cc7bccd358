#pragma once
// The C entry points our builds of the operator's libraries export (see the alias
// table in AmbrelLibraries.cpp). Wide strings are 16-bit units, NUL-terminated,
// and stay the library's. The downloads library makes and frees its own object.
#include <cstdint>

extern "C" {

using AmbrelDownloadsCreateFn = void *(*)();
using AmbrelDownloadsDestroyFn = void (*)(void *self);
using AmbrelDownloadsVoidFn = void (*)(void *self);
using AmbrelDownloadsCountFn = int (*)(void *self);
using AmbrelDownloadsBoolFn = bool (*)(void *self);
using AmbrelDownloadsIdFn = bool (*)(void *self, int id);
using AmbrelDownloadsNextCategoryFn = bool (*)(void *self, const char16_t **first, const char16_t **second, int *id);
using AmbrelDownloadsNextThumbnailFn = bool (*)(void *self, int id, const char16_t **icon, const char16_t **title,
                                                const char16_t **copyright, bool *isNew);
// Nonzero on success; record: 516 bytes, zero-filled by the caller, the upload
// status in its first 32-bit field.
using PAPIGetUploadStatusFn = int (*)(const char16_t *path, void *record);

}
