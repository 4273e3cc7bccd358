#pragma once
// The script module "machine_status_svc": device status values, communications
// settings and ringtones for page scripts.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &MachineStatusModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenMachineStatusModule(lua_State *state);

// One per binding file of the module (see OpenMachineStatusModule).
void LinkMachineStatusRegistryValueBinding();
void LinkMachineStatusBinding();
void LinkMachineStatusRingtonesBinding();
void LinkMachineStatusSettingsBinding();

} // namespace Trelin::swig
