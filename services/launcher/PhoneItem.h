#pragma once
// A phone entry. The phone source lists none; the kind exists so that every list of
// the programs page has the same shape.
#include "services/launcher/LaunchItem.h"

namespace Qxv::Services::Launcher {

class PhoneItem : public LaunchItem {
public:
    // The script type of the kind, set by its binding (records reach scripts in events).
    static inline void *s_pvSwigType = nullptr;

    bool LoadIcon() override { return false; }
    bool Launch() override { return true; }
};

} // namespace Qxv::Services::Launcher
