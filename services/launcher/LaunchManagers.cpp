/*
 * Gives access to the launch managers through the service registry. Each accessor hands Get a
 * factory that fixes the manager's source and whether Update may write to it; only the program and
 * composite managers are made writable.
 */
#include "services/launcher/LaunchManagers.h"

#include "services/common/ServiceRegistry.h"

#include <memory>

namespace Qxv::Services::Launcher {

namespace {

// Asked anew on each call and not cached, so the accessors follow a change of the current
// registry.
Trelin::Services::ServiceRegistry &Registry() { return Trelin::Services::ServiceRegistry::Current(); }

} // namespace

ProgramManager *ProgramManager_Instance()
{
    return &Registry().Get<ProgramManager>([] {
        return std::make_unique<ProgramManager>(Bstrlib::BString(ProgramBuilder::kKey), true);
    });
}

ProgramFolderManager *ProgramFolderManager_Instance()
{
    // The source is empty because this builder's Read takes only the list; the manager picks that
    // form at compile time.
    return &Registry().Get<ProgramFolderManager>([] {
        return std::make_unique<ProgramFolderManager>(Bstrlib::BString(), false);
    });
}

TrelinManager *TrelinManager_Instance()
{
    return &Registry().Get<TrelinManager>([] {
        return std::make_unique<TrelinManager>(Bstrlib::BString(TrelinBuilder::kDocument), false);
    });
}

OperatorManager *OperatorManager_Instance()
{
    return &Registry().Get<OperatorManager>([] {
        return std::make_unique<OperatorManager>(Bstrlib::BString(OperatorBuilder::kKey), false);
    });
}

PhoneManager *PhoneManager_Instance()
{
    return &Registry().Get<PhoneManager>([] {
        return std::make_unique<PhoneManager>(Bstrlib::BString(), false);
    });
}

CompositeManager *CompositeManager_Instance()
{
    return &Registry().Get<CompositeManager>([] {
        return std::make_unique<CompositeManager>(Bstrlib::BString(CompositeBuilder::kKey), true);
    });
}

} // namespace Qxv::Services::Launcher
