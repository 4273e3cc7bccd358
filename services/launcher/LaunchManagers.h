/*
 * Ties each launch item kind to the builder that reads its source, so one manager template serves
 * them all. A builder's own functions decide what its manager can do: without a fitting Write,
 * Update changes nothing and returns false.
 */
#pragma once
// The six launch managers, each made on first use in the service registry in force
// and ended with it.
#include "services/launcher/CompositeBuilder.h"
#include "services/launcher/LaunchManager.h"
#include "services/launcher/OperatorBuilder.h"
#include "services/launcher/PhoneBuilder.h"
#include "services/launcher/ProgramBuilder.h"
#include "services/launcher/ProgramFolderBuilder.h"
#include "services/launcher/TrelinBuilder.h"

namespace Qxv::Services::Launcher {

using ProgramManager = LaunchManager<ProgramItem, ProgramBuilder>;
using ProgramFolderManager = LaunchManager<ProgramFolderItem, ProgramFolderBuilder>;
using TrelinManager = LaunchManager<TrelinItem, TrelinBuilder>;
using OperatorManager = LaunchManager<OperatorItem, OperatorBuilder>;
using PhoneManager = LaunchManager<PhoneItem, PhoneBuilder>;
using CompositeManager = LaunchManager<CompositeItem, CompositeBuilder>;

// The pointers are borrowed: callers must not delete them or keep them beyond the registry's life.
ProgramManager *ProgramManager_Instance();
ProgramFolderManager *ProgramFolderManager_Instance();
TrelinManager *TrelinManager_Instance();
OperatorManager *OperatorManager_Instance();
PhoneManager *PhoneManager_Instance();
CompositeManager *CompositeManager_Instance();

} // namespace Qxv::Services::Launcher
