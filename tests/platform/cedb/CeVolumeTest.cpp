// The property database volume: mounting, declared sort orders, seeks and record
// reads and writes, and refusal of files that are not volumes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/cedb/CeTable.h"
#include "platform/cedb/CeVolume.h"
#include "platform/fs/CePath.h"

namespace {

using namespace platform::cedb;

// The property's index sits in the high 16 bits and its type in the low 16. The raw SQL further
// down spells the same ids as 0 * 65536 + 31, 1 * 65536 + 3 and 2 * 65536 + 31, so a change here
// has to be made there too.
constexpr std::uint32_t kName = (0u << 16) | CEVT_LPWSTR;
constexpr std::uint32_t kRank = (1u << 16) | CEVT_I4;
constexpr std::uint32_t kGroup = (2u << 16) | CEVT_LPWSTR;

// Sets present because a property the record lacks is told apart by that flag, not by an empty
// text: Text(kGroup, u"") is still a value to seek for.
PropValue Text(std::uint32_t id, std::u16string text)
{
    PropValue v;
    v.propId = id;
    v.present = true;
    v.text = std::move(text);
    return v;
}

PropValue Int(std::uint32_t id, std::int32_t value)
{
    PropValue v;
    v.propId = id;
    v.present = true;
    v.integer = value;
    return v;
}

// keyFlags speak for the whole order (unique or not), while the flags inside each property speak
// for that one alone (descending or not).
SortOrder Order(std::uint32_t keyFlags, std::vector<SortProperty> props)
{
    SortOrder order;
    order.keyFlags = keyFlags;
    order.props = std::move(props);
    return order;
}

// Gives each test a new volume with one table, "songs", of five records. Tests rely on the counts
// and on the two groups: "a" holds bravo and alpha, "b" holds echo, delta and charlie.
class CeVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test uses the same path, so the volume left by the one before has to go first, or
        // its records would upset the counts.
        std::filesystem::remove(platform::fs::HostPath(kPath));
        std::uint32_t error = 1;
        volume = CeVolume::Create(kPath, error);
        ASSERT_TRUE(volume) << error;
        // These two orders are the only ones a test can open the table by; an order by rank alone
        // is refused. Names are unique, so a second "alpha" is refused as well.
        ASSERT_EQ(ERROR_SUCCESS,
                  volume->CreateDatabase(u"songs", {kName, kRank, kGroup},
                                         {Order(CEDB_SORT_UNIQUE, {{kName, 0}}),
                                          Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}})}));
        // Written out of alphabetical and rank order on purpose, so a sorted result cannot come
        // from the order of writing. Record id 0 asks for a new record, and the call returns the
        // new id, or 0 when it refuses.
        auto table = Open(nullptr);
        for (auto [name, rank, group] : std::vector<std::tuple<std::u16string, int, std::u16string>>{
                 {u"delta", 4, u"b"}, {u"alpha", 1, u"a"}, {u"charlie", 3, u"b"}, {u"bravo", 2, u"a"}, {u"echo", 5, u"b"}})
            ASSERT_NE(0u, table->WriteRecordProps(0, {Text(kName, name), Int(kRank, rank), Text(kGroup, group)}));
    }

    // Opens the whole table, by a declared order or, with null, by none. The check is an EXPECT
    // because gtest's ASSERT macros return without a value and cannot stand in a function that
    // returns one.
    std::unique_ptr<CeTable> Open(const SortOrder *order)
    {
        std::uint32_t error = 0;
        auto table = volume->OpenDatabase(u"songs", order, error);
        EXPECT_TRUE(table) << error;
        return table;
    }

    // Walks the table from the first seek until a seek returns 0, reading the name of the record
    // each seek lands on. The values go to the first seek only: NextEqual goes on with those that
    // FirstEqual was given, so group "b" gives echo, delta, charlie and then ends.
    static std::vector<std::u16string> Names(CeTable &table, Seek first, Seek next, const std::vector<PropValue> &values = {})
    {
        std::vector<std::u16string> names;
        std::vector<PropValue> read;
        for (ObjectId oid = table.Seek(first, values); oid; oid = table.Seek(next)) {
            EXPECT_TRUE(table.ReadRecordProps({kName}, read));
            names.push_back(read[0].text);
        }
        return names;
    }

    static constexpr char16_t kPath[] = u"\\Application Data\\test\\music.vol";
    std::unique_ptr<CeVolume> volume;
};

TEST_F(CeVolumeTest, DeclaredOrdersSortAndSeekByEqualValues)
{
    // The order was declared with CEDB_SORT_UNIQUE but is asked for here with key flags 0; the
    // open finds it all the same, by its properties.
    const SortOrder byName = Order(0, {{kName, 0}});
    auto table = Open(&byName);
    EXPECT_EQ((std::vector<std::u16string>{u"alpha", u"bravo", u"charlie", u"delta", u"echo"}),
              Names(*table, Seek::First, Seek::Next));

    // Group ascending, rank descending within it; equal seeks stay inside the group.
    const SortOrder byGroup = Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}});
    auto grouped = Open(&byGroup);
    EXPECT_EQ((std::vector<std::u16string>{u"echo", u"delta", u"charlie"}),
              Names(*grouped, Seek::FirstEqual, Seek::NextEqual, {Text(kGroup, u"b")}));
    // Fewer values than the order has properties match on the leading ones. With {"b"} three
    // records match; adding rank 3 leaves only charlie.
    EXPECT_EQ((std::vector<std::u16string>{u"charlie"}),
              Names(*grouped, Seek::FirstEqual, Seek::NextEqual, {Text(kGroup, u"b"), Int(kRank, 3)}));
    EXPECT_TRUE(Names(*grouped, Seek::FirstEqual, Seek::NextEqual, {Text(kGroup, u"zz")}).empty());
}

// Opens the table a second way, with the values given to OpenDatabase, and holds it to the same
// records, order and contents as equal seeks over the whole table.
TEST_F(CeVolumeTest, AnOpenForEqualValuesHoldsWhatEqualSeeksFind)
{
    // A record without a group, one whose group has a unit the UTF-8 text of SQLite
    // cannot carry back (a lone surrogate), and a rank beyond 32 bits written by
    // another program: each is found as the seeks find it.
    {
        auto table = Open(nullptr);
        ASSERT_NE(0u, table->WriteRecordProps(0, {Text(kName, u"foxtrot"), Int(kRank, 3)}));
        ASSERT_NE(0u, table->WriteRecordProps(0, {Text(kName, u"golf"), Int(kRank, 3), Text(kGroup, u"b\xD800")}));
    }
    // Written past CeTable, since Int() takes 32 bits and could not make this rank: 4294967299 is
    // 2^32 + 3, whose low 32 bits are 3. The first insert borrows the db number of an existing
    // record, so hotel belongs to "songs".
    sqlite3_exec(volume->Handle(),
                 "INSERT INTO ce_records(db) SELECT db FROM ce_records LIMIT 1;"
                 "INSERT INTO ce_props VALUES(last_insert_rowid(), 0 * 65536 + 31, NULL, 'hotel'),"
                 " (last_insert_rowid(), 1 * 65536 + 3, 4294967299, NULL), (last_insert_rowid(), 2 * 65536 + 31, NULL, 'b')",
                 nullptr, nullptr, nullptr);
    const SortOrder byGroup = Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}});
    // One or two leading values, including an empty text and a group nobody has. The expected
    // names are not written out: what the seeks find is the measure, so a case may well match no
    // record.
    const std::vector<std::vector<PropValue>> cases = {
        {Text(kGroup, u"b")},
        {Text(kGroup, u"a")},
        {Text(kGroup, u"b"), Int(kRank, 3)},
        {Text(kGroup, u"b\xD800")},
        {Text(kGroup, u"b\xD800"), Int(kRank, 3)},
        {Text(kGroup, u"")},
        {Text(kGroup, u"zz")},
    };
    for (const auto &values : cases) {
        auto whole = Open(&byGroup);
        const auto expected = Names(*whole, Seek::FirstEqual, Seek::NextEqual, values);
        std::uint32_t error = 1;
        // The fourth argument limits the opened table to the records equal to these values in the
        // order's leading properties.
        auto part = volume->OpenDatabase(u"songs", &byGroup, error, &values);
        ASSERT_TRUE(part) << error;
        EXPECT_EQ(expected.size(), part->RecordCount());
        EXPECT_EQ(expected, Names(*part, Seek::First, Seek::Next));
        // Equal seeks have to work inside the limited table too, where every record already
        // matches.
        EXPECT_EQ(expected, Names(*part, Seek::FirstEqual, Seek::NextEqual, values));
        // Every property read back as the whole table reads it.
        std::vector<PropValue> fromPart, fromWhole;
        for (ObjectId oid = part->Seek(Seek::First); oid; oid = part->Seek(Seek::Next)) {
            ASSERT_TRUE(part->ReadRecordProps({kGroup, kRank, kName}, fromPart));
            // Brings the whole table to the same record before the two are compared, since
            // ReadRecordProps reads wherever the last seek stopped. Record ids are the same in
            // both tables; if this one were not among the matches, the walk would end at 0 and the
            // assertion below would stop the test.
            ObjectId at = whole->Seek(Seek::FirstEqual, values);
            while (at && at != oid)
                at = whole->Seek(Seek::NextEqual);
            ASSERT_EQ(oid, at);
            ASSERT_TRUE(whole->ReadRecordProps({kGroup, kRank, kName}, fromWhole));
            for (std::size_t i = 0; i < fromPart.size(); ++i) {
                EXPECT_EQ(fromWhole[i].present, fromPart[i].present);
                EXPECT_EQ(fromWhole[i].integer, fromPart[i].integer);
                EXPECT_EQ(fromWhole[i].text, fromPart[i].text);
            }
        }
    }
    // Hotel comes after charlie because both read as rank 3 and hotel was written later. Golf is
    // not here: its group is "b" followed by a lone surrogate, which is a different text.
    EXPECT_EQ((std::vector<std::u16string>{u"echo", u"delta", u"charlie", u"hotel"}),
              Names(*Open(&byGroup), Seek::FirstEqual, Seek::NextEqual, {Text(kGroup, u"b")}))
        << "the rank beyond 32 bits reads as 3";

    // Values need an order, and no more of them than it has properties.
    std::uint32_t error = 0;
    // The order has two properties, group and rank, so a third value has nothing to be compared
    // with.
    const std::vector<PropValue> three{Text(kGroup, u"b"), Int(kRank, 3), Text(kName, u"x")};
    EXPECT_FALSE(volume->OpenDatabase(u"songs", &byGroup, error, &three));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, error);
    const std::vector<PropValue> one{Text(kGroup, u"b")};
    EXPECT_FALSE(volume->OpenDatabase(u"songs", nullptr, error, &one));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, error);
}

TEST_F(CeVolumeTest, TheOpenOrderIsUtf16sWithMissingValuesFirstAndTiesInRecordOrder)
{
    // UTF-16 puts a surrogate pair (U+1F600) before U+FF21 and U+E9; UTF-8, and so
    // SQLite, puts it after them. Ties keep the order the records were written in.
    {
        // The three names in group "z" all have rank 0, so only the order of writing can separate
        // them there, while the order by name has to sort the same three by their units.
        auto table = Open(nullptr);
        for (auto [name, rank, group] :
             std::vector<std::tuple<std::u16string, int, std::u16string>>{{u"india", 2, u"a"},
                                                                          {u"juliet", 2, u"a"},
                                                                          {u"lima", 1, u"\xFF21"},
                                                                          {u"mike", 1, u"\xD83D\xDE00"},
                                                                          {u"november", 1, u"caf\xE9"},
                                                                          {u"oscar", 7, u"\xD83D\xDE00"},
                                                                          {u"\xFF21", 0, u"z"},
                                                                          {u"\xD83D\xDE00", 0, u"z"},
                                                                          {u"caf\xE9", 0, u"z"}})
            ASSERT_NE(0u, table->WriteRecordProps(0, {Text(kName, name), Int(kRank, rank), Text(kGroup, group)}));
        // Kilo has no group. It is written last and still has to come first in the order by group,
        // which shows that a missing value sorts before every text.
        ASSERT_NE(0u, table->WriteRecordProps(0, {Text(kName, u"kilo"), Int(kRank, 9)}));
    }
    struct Case {
        SortOrder order;
        std::vector<PropValue> values; // none: the whole table
        std::vector<std::u16string> names;
    };
    // The first case, traced: kilo without a group; "a" with bravo, india and juliet tied at rank
    // 2 in order of writing, then alpha at 1; "b" by falling rank; november in "café"; the "z"
    // ties; then oscar (7) and mike (1), whose group starts with unit D83D, before lima, whose
    // group is the larger unit FF21.
    const std::vector<Case> cases = {
        {Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}}),
         {},
         {u"kilo", u"bravo", u"india", u"juliet", u"alpha", u"echo", u"delta", u"charlie", u"november", u"\xFF21",
          u"\xD83D\xDE00", u"caf\xE9", u"oscar", u"mike", u"lima"}},
        {Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}}),
         {Text(kGroup, u"a")},
         {u"bravo", u"india", u"juliet", u"alpha"}},
        {Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}}),
         {Text(kGroup, u"z")},
         {u"\xFF21", u"\xD83D\xDE00", u"caf\xE9"}},
        {Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}}), {Text(kGroup, u"\xD83D\xDE00")}, {u"oscar", u"mike"}},
        {Order(0, {{kName, 0}}),
         {},
         {u"alpha", u"bravo", u"caf\xE9", u"charlie", u"delta", u"echo", u"india", u"juliet", u"kilo", u"lima", u"mike",
          u"november", u"oscar", u"\xD83D\xDE00", u"\xFF21"}},
    };
    for (const Case &c : cases) {
        std::uint32_t error = 1;
        // No values means the whole table, so a null pointer is passed and not a pointer to an
        // empty list.
        auto table = volume->OpenDatabase(u"songs", &c.order, error, c.values.empty() ? nullptr : &c.values);
        ASSERT_TRUE(table) << error;
        EXPECT_EQ(c.names, Names(*table, Seek::First, Seek::Next));
    }
}

TEST_F(CeVolumeTest, AnOpenSeesWhatAnotherConnectionWroteSinceTheLastOne)
{
    // The engine writes the library while the shell reads it: the statements the
    // shell keeps between queries must not keep it reading an older file.
    const SortOrder byName = Order(0, {{kName, 0}});
    const std::vector<PropValue> groupB{Text(kGroup, u"b")};
    const SortOrder byGroup = Order(0, {{kGroup, 0}, {kRank, CEDB_SORT_DESCENDING}});
    // Runs a query on this connection before the other one writes, so that there is something kept
    // that could go stale.
    EXPECT_EQ(5u, Open(&byName)->RecordCount());
    std::uint32_t error = 1;
    // A second connection to the same file, standing for the other program.
    auto writer = CeVolume::Mount(kPath, error);
    ASSERT_TRUE(writer) << error;
    // Two rounds are needed: the second write comes after this volume has queried in the first.
    // The whole table grows from 5 to 6 to 7 records, and group "b" from 3 to 4 to 5.
    for (const std::u16string name : {u"foxtrot", u"golf"}) {
        auto table = writer->OpenDatabase(u"songs", nullptr, error);
        ASSERT_TRUE(table) << error;
        ASSERT_NE(0u, table->WriteRecordProps(0, {Text(kName, name), Int(kRank, 6), Text(kGroup, u"b")}));

        auto all = Open(&byName);
        EXPECT_EQ(name == u"golf" ? 7u : 6u, all->RecordCount());
        ASSERT_NE(0u, all->Seek(Seek::FirstEqual, {Text(kName, name)})) << "the record just written";
        auto some = volume->OpenDatabase(u"songs", &byGroup, error, &groupB);
        ASSERT_TRUE(some) << error;
        EXPECT_EQ(name == u"golf" ? 5u : 4u, some->RecordCount());
        // Nor keep holding the file between queries: the writer's journal can be
        // emptied into it.
        int logged = -1, moved = -1;
        // A truncating checkpoint returns SQLITE_BUSY while another connection is still reading
        // the log. Both tables opened above are still alive here, so an open table must not keep a
        // read transaction going.
        EXPECT_EQ(SQLITE_OK,
                  sqlite3_wal_checkpoint_v2(writer->Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &moved));
    }
}

TEST_F(CeVolumeTest, OrdersNotDeclaredAndUnknownTablesAreRefused)
{
    std::uint32_t error = 0;
    // Rank is part of the order by group, but only as its second property; that does not make it
    // an order of its own.
    const SortOrder byRank = Order(0, {{kRank, 0}});
    EXPECT_FALSE(volume->OpenDatabase(u"songs", &byRank, error));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, error);
    EXPECT_FALSE(volume->OpenDatabase(u"nothing", nullptr, error));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error);
    // Table names are compared without regard to case, so "SONGS" is already there as "songs".
    EXPECT_EQ(ERROR_ALREADY_EXISTS, volume->CreateDatabase(u"SONGS", {kName}, {}));
}

TEST_F(CeVolumeTest, UniqueOrderRefusesADuplicateAndWritesFollowTheOpenOrder)
{
    const SortOrder byName = Order(CEDB_SORT_UNIQUE, {{kName, 0}});
    auto table = Open(&byName);
    EXPECT_EQ(0u, table->WriteRecordProps(0, {Text(kName, u"alpha")}));
    ASSERT_NE(0u, table->WriteRecordProps(0, {Text(kName, u"beta")}));
    // The table was not opened again: the new record takes its sorted place, between alpha and
    // bravo, in the table that wrote it.
    EXPECT_EQ((std::vector<std::u16string>{u"alpha", u"beta", u"bravo", u"charlie", u"delta", u"echo"}),
              Names(*table, Seek::First, Seek::Next));
    // A record without a property reads it as absent.
    std::vector<PropValue> read;
    ASSERT_NE(0u, table->Seek(Seek::FirstEqual, {Text(kName, u"beta")}));
    ASSERT_TRUE(table->ReadRecordProps({kName, kRank}, read));
    EXPECT_TRUE(read[0].present);
    EXPECT_FALSE(read[1].present);

    // A record written again moves to its new place, and the file keeps it; a key
    // that another record holds is refused and changes nothing.
    const ObjectId beta = table->Current();
    EXPECT_EQ(0u, table->WriteRecordProps(beta, {Text(kName, u"alpha")}));
    EXPECT_EQ(beta, table->WriteRecordProps(beta, {Text(kName, u"zulu"), Int(kRank, 9)}));
    const std::vector<std::u16string> moved{u"alpha", u"bravo", u"charlie", u"delta", u"echo", u"zulu"};
    EXPECT_EQ(moved, Names(*table, Seek::First, Seek::Next));
    EXPECT_EQ(moved, Names(*Open(&byName), Seek::First, Seek::Next));
}

TEST_F(CeVolumeTest, DeletingFromTheFrontEmptiesTheTableAndPersists)
{
    {
        auto table = Open(nullptr);
        // Seeks to the first record again after each delete instead of moving on from a record
        // that is gone; the loop ends when the seek returns 0.
        for (ObjectId oid = table->Seek(Seek::First); oid; oid = table->Seek(Seek::First))
            ASSERT_TRUE(table->DeleteRecord(oid));
        EXPECT_EQ(0u, table->RecordCount());
    }
    // The table went with the block above, so the volume closes here with nothing open on it.
    // Mounting then reads the deletions back from the file, not from memory.
    volume.reset();
    std::uint32_t error = 0;
    volume = CeVolume::Mount(kPath, error);
    ASSERT_TRUE(volume);
    EXPECT_EQ(0u, Open(nullptr)->RecordCount());
}

TEST_F(CeVolumeTest, WritesRefuseTextsBeyondTheLimitAndWrongTypes)
{
    auto table = Open(nullptr);
    // One unit over the limit, the smallest text that is refused.
    EXPECT_EQ(0u, table->WriteRecordProps(0, {Text(kName, std::u16string(CeVolume::kMaxTextUnits + 1, u'x'))}));
    PropValue odd;
    // The type is the low half of the id, so the index 5 in the high half plays no part in the
    // refusal.
    odd.propId = (5u << 16) | 5; // a double: not a type of these tables
    odd.present = true;
    EXPECT_EQ(0u, table->WriteRecordProps(0, {odd}));
    EXPECT_EQ(5u, table->RecordCount());
}

// Uses no fixture, since no volume is needed. A missing file and one that is no volume have to
// give different errors.
TEST(CeVolumeMount, MissingAndForeignFilesAreRefused)
{
    std::uint32_t error = 0;
    EXPECT_FALSE(CeVolume::Mount(u"\\nowhere\\none.vol", error));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error);

    const std::string host = platform::fs::HostPath(u"\\garbage.vol");
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before Mount reads it.
    std::ofstream(host, std::ios::binary) << "this is not a volume at all, only some text\n";
    EXPECT_FALSE(CeVolume::Mount(u"\\garbage.vol", error));
    EXPECT_EQ(ERROR_INVALID_DATA, error);
}

} // namespace
