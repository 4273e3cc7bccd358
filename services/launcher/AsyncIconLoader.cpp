/*
 * Starts icon requests by handing the object itself to an icon loader, which queues it with the
 * path. The loader's worker later fills m_image, and its delivery raises OnComplete.
 */
#include "services/launcher/AsyncIconLoader.h"

#include "services/launcher/IconLoader.h"

namespace Qxv::Services::Launcher {

AsyncIconLoader::AsyncIconLoader()
{
    SetPriority(Trelin::IO::TaskPriority::AboveNormal);
}

bool AsyncIconLoader::BeginLoadIcon(const Bstrlib::BString &path)
{
    return BeginLoadIcon(IconLoader::Instance(), path);
}

bool AsyncIconLoader::BeginLoadIcon(IconLoader &loader, const Bstrlib::BString &path)
{
    return loader.Request(this, path);
}

lodrin::SwigScriptObject AsyncIconLoader::CreateScriptObject()
{
    return lodrin::SwigScriptObject{s_scriptType, this, 0};
}

} // namespace Qxv::Services::Launcher
