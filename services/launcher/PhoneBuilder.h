#pragma once
// The phone source: it lists nothing.
#include "services/launcher/PhoneItem.h"

#include <vector>

namespace Qxv::Services::Launcher {

class PhoneBuilder {
public:
    static bool Read(std::vector<PhoneItem> &) { return true; }
};

} // namespace Qxv::Services::Launcher
