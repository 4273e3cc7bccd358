#pragma once
// Every test program runs on a device root of its own: a temporary folder named
// by TRELIN_DEVICE_ROOT for the whole process (so that returning to the
// environment's root lands there again), made before main and removed when the
// process exits. Programs a test starts inherit it (TRELIN_TEST_DEVICE_ROOT).
// Tests never see the user's own device.
#include <string>

namespace testsupport {

class TestDeviceRoot {
public:
    // Makes sure the folder is in place (it is made before main).
    static void Install();
    // The folder ("/tmp/trelin-device-..."); installs it first when needed.
    static const std::string &Path();
};

} // namespace testsupport
