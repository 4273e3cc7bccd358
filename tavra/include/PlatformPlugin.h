#pragma once
// Creates the platform that a movie's "Platform" property names.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class Platform;

class TAVRA_API PlatformPlugin {
public:
    virtual ~PlatformPlugin() = default;

    // On a match the new platform (not yet initialised) belongs to the caller.
    virtual bool Create(const Bstrlib::BString &platformName, Platform *&out) = 0;
};

// "GLESPlatform", compared exactly.
class TAVRA_API GLESPlatformPlugin final : public PlatformPlugin {
public:
    bool Create(const Bstrlib::BString &platformName, Platform *&out) override;
};

} // namespace tavra
