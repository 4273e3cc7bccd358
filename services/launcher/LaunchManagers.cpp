#include "services/launcher/LaunchManagers.h"

namespace Qxv::Services::Launcher {

ProgramManager *ProgramManager_Instance()
{
    static ProgramManager manager(Bstrlib::BString(ProgramBuilder::kKey), true);
    return &manager;
}

ProgramFolderManager *ProgramFolderManager_Instance()
{
    static ProgramFolderManager manager(Bstrlib::BString(), false);
    return &manager;
}

TrelinManager *TrelinManager_Instance()
{
    static TrelinManager manager(Bstrlib::BString(TrelinBuilder::kDocument), false);
    return &manager;
}

OperatorManager *OperatorManager_Instance()
{
    static OperatorManager manager(Bstrlib::BString(OperatorBuilder::kKey), false);
    return &manager;
}

PhoneManager *PhoneManager_Instance()
{
    static PhoneManager manager(Bstrlib::BString(), false);
    return &manager;
}

CompositeManager *CompositeManager_Instance()
{
    static CompositeManager manager(Bstrlib::BString(CompositeBuilder::kKey), true);
    return &manager;
}

} // namespace Qxv::Services::Launcher
