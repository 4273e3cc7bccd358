#pragma once
// What the programs page's page source asks of the shell: preview movies of the
// shell's own kind (their script states get the shell's modules), the root movie
// that learns their libraries, and the user's locale. Installed for the
// application's life.
#include "services/launcher/ShellPreviewHost.h"

#include <functional>

namespace Trelin {

class Application;

class ShellPreviews final : public Qxv::Services::Launcher::ShellPreviewHost {
public:
    // The previews' script states get the application's global (none without one);
    // rootMovie: the shell's root movie at the time of asking (null before launch).
    ShellPreviews(Application *application, std::function<tavra::Movie *()> rootMovie);
    ~ShellPreviews() override;
    ShellPreviews(const ShellPreviews &) = delete;
    ShellPreviews &operator=(const ShellPreviews &) = delete;

    boost::intrusive_ptr<tavra::Movie> CreatePreviewMovie() override;
    tavra::Movie *GetRootMovie() override;
    Bstrlib::BString GetLocaleCode() override;

private:
    Application *m_application;
    std::function<tavra::Movie *()> m_rootMovie;
};

} // namespace Trelin
