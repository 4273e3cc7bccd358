/*
 * Installs itself as the launcher's preview host when constructed and then answers its requests.
 * Each preview is a new movie whose script states are tied to the application pointer, while the
 * root movie is fetched through the callback at every request, so nothing here holds on to it.
 */
#include "shell/ShellPreviews.h"

#include "shell/ScriptStates.h"
#include "shell/ShellMovie.h"
#include "shell/UserLocale.h"

namespace Trelin {

using Qxv::Services::Launcher::ShellPreviewHost;

ShellPreviews::ShellPreviews(Application *application, std::function<tavra::Movie *()> rootMovie)
    : m_application(application), m_rootMovie(std::move(rootMovie))
{
    ShellPreviewHost::Install(this);
}

ShellPreviews::~ShellPreviews()
{
    // A host installed after this one stays in place.
    if (ShellPreviewHost::Installed() == this)
        ShellPreviewHost::Install(nullptr);
}

boost::intrusive_ptr<tavra::Movie> ShellPreviews::CreatePreviewMovie()
{
    boost::intrusive_ptr<tavra::Movie> movie(new ShellMovie);
    ScriptStates::Connect(*movie, m_application);
    return movie;
}

tavra::Movie *ShellPreviews::GetRootMovie()
{
    return m_rootMovie ? m_rootMovie() : nullptr;
}

Bstrlib::BString ShellPreviews::GetLocaleCode()
{
    return UserLocale::Code();
}

} // namespace Trelin
