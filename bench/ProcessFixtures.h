#pragma once
// What a benchmark program shares across its runs for the whole process: the UI
// dispatcher its services post to and the device root made from the bundled
// content. Both are left to the process's end, as the services keep using them
// until then.
#include "tests/support/DeviceTestEnvironment.h"

inline TestUiDispatcher &BenchUi()
{
    static TestUiDispatcher *const ui = new TestUiDispatcher();
    return *ui;
}

inline ContentDeviceRoot &BenchRoot()
{
    static ContentDeviceRoot *const root = new ContentDeviceRoot();
    return *root;
}
