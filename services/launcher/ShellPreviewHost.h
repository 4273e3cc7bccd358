#pragma once
// What the page source needs of the shell and cannot include: movies of the
// shell's own movie class for page previews, the shell's root movie that learns
// their libraries, and the user's locale. The shell installs its host at start-up;
// without one, previews are plain engine movies in "en-us" and no root learns them.
#include "foundation/BString.h"
#include "tavra/include/Movie.h"

#include <boost/intrusive_ptr.hpp>

namespace Qxv::Services::Launcher {

class ShellPreviewHost {
public:
    virtual ~ShellPreviewHost() = default;
    // A new movie whose script states are offered the machine-status module.
    virtual boost::intrusive_ptr<tavra::Movie> CreatePreviewMovie() = 0;
    // The shell's root movie; null when there is none.
    virtual tavra::Movie *GetRootMovie() = 0;
    // The engine's locale code of the user's default locale.
    virtual Bstrlib::BString GetLocaleCode() = 0;

    // Process-wide; null removes it. The host must outlive its installation.
    static void Install(ShellPreviewHost *host);
    static ShellPreviewHost *Installed();
};

} // namespace Qxv::Services::Launcher
