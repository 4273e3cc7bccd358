#pragma once
// One connection setting with its requirements, in the order they are checked.
#include <vector>

#include "services/machine_status/SettingType.h"
#include "services/machine_status/SettingsRequirements.h"

namespace Trelin::Services::CommunicationsSettings {

struct SettingsItem {
    SettingType::Value Type = SettingType::NONE;
    std::vector<SettingsRequirements::Value> Requirements;
    bool Enabled = false;

    // The script type of the record, filled in by the script module that binds it.
    static inline void *s_pvSwigType = nullptr;
};

} // namespace Trelin::Services::CommunicationsSettings
