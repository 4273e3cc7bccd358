/*
 * Asks the photo library for one file's upload status, using a zeroed record that the library
 * fills and whose first four bytes are the answer.
 */
#include "operators/ambrel/AmbrelPhotos.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "operators/ambrel/AmbrelEntryPoints.h"
#include "operators/ambrel/AmbrelLibraries.h"

namespace Trelin::Operators::Ambrel {

int AmbrelPhotos::GetStatus(const Bstrlib::BString &path)
{
    auto call = reinterpret_cast<PAPIGetUploadStatusFn>(
        AmbrelLibraries::Bind(AmbrelLibraries::Library::Photos, "PAPIGetUploadStatus"));
    if (!call)
        return -1;
    alignas(std::int32_t) std::array<unsigned char, 516> record{};
    // Always a terminated string, never null: an empty path is "".
    const std::u16string text(path.view());
    if (call(text.c_str(), record.data()) == 0)
        return -1;
    std::int32_t status;
    // Copied bytewise, because reading the byte array through an int32 pointer would break the
    // aliasing rules.
    std::memcpy(&status, record.data(), sizeof status);
    return status;
}

} // namespace Trelin::Operators::Ambrel
