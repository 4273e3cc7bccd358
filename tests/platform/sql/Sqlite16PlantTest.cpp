// The UTF-16 calls open their stores through the same door: a store that is
// written is never a link or a FIFO, and one that is only read may be a link
// (the bundled files are) but is never waited on as a FIFO. Compiled apart: the
// calls' header and SQLite's define the same names.
#include "platform/fs/DeviceRoot.h"
#include "platform/sql/Sqlite16.h"
#include "tests/support/PlantedEntry.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace sql = platform::sql;

bool Opens(sql::OpenMode mode)
{
    sql::Database *db = nullptr;
    const int result = sql::Open16(u"\\cache.db", &db, mode);
    sql::Close(db);
    return result == sql::SQLITE_OK;
}

TEST(Sqlite16PlantTest, AStoreOfTheUtf16CallsIsNeverALinkOrAFifo)
{
    struct Case {
        sql::OpenMode mode;
        testsupport::Plant plant;
    };
    const Case cases[] = {
        {sql::OpenMode::ReadWriteCreate, testsupport::Plant::LinkToFile},
        {sql::OpenMode::ReadWriteCreate, testsupport::Plant::DanglingLink},
        {sql::OpenMode::ReadWriteCreate, testsupport::Plant::Fifo},
        {sql::OpenMode::ReadOnly, testsupport::Plant::Fifo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode == sql::OpenMode::ReadOnly ? "read only, " : "written, ") +
                     testsupport::PlantName(c.plant));
        const testsupport::TempDeviceRoot device;
        EXPECT_FALSE(testsupport::PlantAndOpen(c.plant, device.HostPath("cache.db"), device.HostPath("../outside.db"),
                                               [&c] { return Opens(c.mode); }));
    }
}

TEST(Sqlite16PlantTest, AStoreIsMadeWhenMissingAndReadThroughALink)
{
    const testsupport::TempDeviceRoot device;
    EXPECT_FALSE(Opens(sql::OpenMode::ReadOnly)) << "a missing store was opened for reading";
    EXPECT_TRUE(Opens(sql::OpenMode::ReadWriteCreate));
    std::filesystem::rename(device.HostPath("cache.db"), device.HostPath("real.db"));
    std::filesystem::create_symlink(device.HostPath("real.db"), device.HostPath("cache.db"));
    EXPECT_TRUE(Opens(sql::OpenMode::ReadOnly)) << "a reader refused a store reached through a link";
}

} // namespace
