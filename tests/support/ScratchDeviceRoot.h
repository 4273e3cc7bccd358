#pragma once
// An empty device root of its own for one test, in memory where there is
// /dev/shm, with the "\Windows" folder every device has; removed afterwards.
#include "tests/support/TempDeviceRoot.h"

namespace testsupport {

class ScratchDeviceRoot : public TempDeviceRoot {
public:
    ScratchDeviceRoot() : TempDeviceRoot(Use::DeviceRoot, Storage::Memory) { MakeFolder("Windows"); }
};

} // namespace testsupport
