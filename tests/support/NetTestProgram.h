#pragma once
// One device root (made from the bundled content) and one UI dispatcher for a
// whole test program of the network and weather services: the HTTP client and
// the forecast download coordinator are process-wide and keep both for the life
// of the process. A program registers it once:
//     static auto *const program = ::testing::AddGlobalTestEnvironment(new testsupport::NetTestProgram);
#include <gtest/gtest.h>

#include <memory>

#include "foundation/LogManager.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace testsupport {

class NetTestProgram : public ::testing::Environment {
public:
    void SetUp() override
    {
        Ui();
        m_root = std::make_unique<ContentDeviceRoot>();
    }
    void TearDown() override { m_root.reset(); }

    // Registered for the whole process and never destroyed: the platform's
    // threads may post to it until the very end.
    static TestUiDispatcher &Ui()
    {
        static TestUiDispatcher *const ui = new TestUiDispatcher();
        return *ui;
    }

    // The logs services are given: the forecast cache keeps the log of the first
    // weather service for the life of the process, as the shell's logs live.
    static Trelin::Log::LogManager &Logs()
    {
        static Trelin::Log::LogManager *const logs = new Trelin::Log::LogManager();
        return *logs;
    }

private:
    std::unique_ptr<ContentDeviceRoot> m_root;
};

} // namespace testsupport
