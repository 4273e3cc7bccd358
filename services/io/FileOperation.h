#pragma once
// The synchronous file calls scripts may make. Every path is a device path and
// must stay inside the device root; one that leaves it is refused as if nothing
// were there. Failures are results, never exceptions.
#include "foundation/BString.h"

#include <cstdint>

namespace Trelin::IO {

class FileOperation {
public:
    // False only when the file is known to be missing from an existing folder (or
    // the path is refused): a missing folder answers true.
    bool FindFile(const Bstrlib::BString &path);
    // Only an empty folder goes.
    bool DelDir(const Bstrlib::BString &path);
    // A read-only file is made writable first.
    bool DelFile(const Bstrlib::BString &path);
    // Replaces an existing destination.
    bool Move(const Bstrlib::BString &source, const Bstrlib::BString &destination);
    // The size in bytes (low 32 bits); -1 when the file cannot be read.
    std::int32_t FileSize(const Bstrlib::BString &path);
};

} // namespace Trelin::IO
