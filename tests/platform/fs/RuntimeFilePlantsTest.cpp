// What another program of the user can plant where a file of the runtime folder
// belongs, before the file is first written: a link to a file outside, a dangling
// link, a FIFO. Each writer must leave the outside file as it was, make nothing at
// a link's target, return without waiting on the FIFO, and leave the planted entry
// in place. A reader may follow a link, so only the FIFO is planted for it.
#include "platform/clock/DeviceClock.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/power/PowerRecord.h"
#include "platform/process/Program.h"
#include "platform/shell/TaskBarRecorder.h"
#include "tests/support/PlantedEntry.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace fs = platform::fs;

TEST(RuntimeFilePlantsTest, NoWriterOfTheRuntimeFolderGoesThroughALinkOrWaitsOnAFifo)
{
    struct Writer {
        const char *name;
        const char *file; // below the runtime folder
        std::function<void()> write;
        bool reader = false;
    };
    const Writer writers[] = {
        {"program start log", "process-starts.log",
         [] {
             (void)platform::process::StartProgram(u"\\Windows\\missing.exe", u"");
         }},
        {"task bar log", "taskbar.log",
         [] {
             platform::shell::TaskBarRecorder recorder(4, fs::RuntimePath("taskbar.log"), 1024);
             recorder.Record({1024, 1, 2});
         }},
        {"power record", "state/power.log",
         [] {
             platform::power::AppendPowerRecord("state resuming");
         }},
        {"clock offset", "state/clock-offset", [] { platform::clock::DeviceClockOffset(); }, true},
    };
    for (const Writer &writer : writers) {
        for (testsupport::Plant plant :
             {testsupport::Plant::LinkToFile, testsupport::Plant::DanglingLink, testsupport::Plant::Fifo}) {
            if (writer.reader && plant != testsupport::Plant::Fifo)
                continue;
            SCOPED_TRACE(std::string(writer.name) + ", " + testsupport::PlantName(plant));
            const testsupport::TempDeviceRoot device(testsupport::TempDeviceRoot::Use::Device);
            const std::string place = fs::RuntimePath(writer.file); // makes its folder
            testsupport::PlantAndOpen(plant, place, device.Beside("outside.log"), [&writer] {
                writer.write();
                return true;
            });
        }
    }
}

} // namespace
