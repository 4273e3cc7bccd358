// The seed files of a new contact store and call log: what each line gives,
// and that hostile lines are skipped at bounded memory, never thrown on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pim/CallLogSeed.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactSeed.h"
#include "platform/pim/ContactStore.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace platform::pim;

namespace {

// Runs the seed reader over text held in memory and keeps what it hands over, in file order. A
// test whose text has a Picture line passes its own reader; the others leave that argument out.
std::vector<SeedContact> ReadContacts(const std::string &text, const SeedPictureReader &picture = {})
{
    std::istringstream in(text);
    std::vector<SeedContact> contacts;
    // The reader gives each contact up as an rvalue, so it is moved into the vector and nothing
    // refers back to the stream once this returns.
    ReadContactSeed(in, picture, [&](SeedContact &&c) { contacts.push_back(std::move(c)); });
    return contacts;
}

// Collects the call entries of a seed text. A line the reader rejects never reaches the lambda, so
// the size of the result is the number of lines accepted.
std::vector<CallLogRecord> ReadCalls(const std::string &text)
{
    std::istringstream in(text);
    std::vector<CallLogRecord> calls;
    ReadCallLogSeed(in, [&](const CallLogRecord &r) {
        calls.push_back(r);
        // The answer tells the reader that the entry was kept. Kept entries count towards its
        // limit, which the limit test below relies on.
        return true;
    });
    return calls;
}

// Checks one seed line per row. Dates become 100-nanosecond ticks: one day is 24 * 60 * 60 *
// 10000000 = 864000000000, and 2024-02-29 lies 154556 such days after 1601-01-01. For the numeric
// fields, 4294967295 is the largest 32-bit value and still fits QxvFavoriteNumber, while
// 0x100000000 is one more and is dropped.
TEST(ContactSeedTest, EachFieldTakesItsKindOfValue)
{
    const struct {
        std::string line;
        // The field's name in the schema's spelling, which may differ in case from the one in the
        // line. Rows of kind None never look at it, so a line with an unknown field can leave it
        // empty.
        const char16_t *field;
        // Kind None: the line sets nothing.
        PropertyValue::Kind kind;
        // Integer and text are both compared whatever the kind, so a row has to give 0 or an empty
        // text for the one its kind does not use.
        std::int64_t integer;
        std::u16string text;
    } cases[] = {
        {"FileAs=Åkesson, Björn", u"FileAs", PropertyValue::Kind::Text, 0, u"Åkesson, Björn"},
        {"fileas=lower case name", u"FileAs", PropertyValue::Kind::Text, 0, u"lower case name"},
        {"FileAs=", u"FileAs", PropertyValue::Kind::Text, 0, u""},
        {"QxvFavorite=1", u"QxvFavorite", PropertyValue::Kind::Integer, 1, u""},
        {"QxvFavoriteNumber=0x3a0001f", u"QxvFavoriteNumber", PropertyValue::Kind::Integer, 0x3a0001f, u""},
        {"QxvFavoriteNumber=4294967295", u"QxvFavoriteNumber", PropertyValue::Kind::Integer, 4294967295, u""},
        // Birthdays are file times: 1601-01-02 is one day after the start.
        {"Birthday=1601-01-02", u"Birthday", PropertyValue::Kind::Integer, 864000000000LL, u""},
        {"Anniversary=2024-02-29", u"Anniversary", PropertyValue::Kind::Integer, 133536384000000000LL, u""},
        {"QxvFavorite=yes", u"QxvFavorite", PropertyValue::Kind::None, 0, u""},
        {"QxvFavorite=", u"QxvFavorite", PropertyValue::Kind::None, 0, u""},
        {"QxvFavorite=99999999999999999999999", u"QxvFavorite", PropertyValue::Kind::None, 0, u""},
        {"QxvFavorite=-1", u"QxvFavorite", PropertyValue::Kind::None, 0, u""},
        {"QxvFavoriteNumber=0x100000000", u"QxvFavoriteNumber", PropertyValue::Kind::None, 0, u""},
        {"Birthday=2023-02-29", u"Birthday", PropertyValue::Kind::None, 0, u""},
        {"Birthday=2023-13-01", u"Birthday", PropertyValue::Kind::None, 0, u""},
        {"Birthday=1600-12-31", u"Birthday", PropertyValue::Kind::None, 0, u""},
        {"Birthday=2147483647-1-1", u"Birthday", PropertyValue::Kind::None, 0, u""},
        {"Birthday=yesterday", u"Birthday", PropertyValue::Kind::None, 0, u""},
        {"OID=7", u"OID", PropertyValue::Kind::None, 0, u""},
        {"NoSuchField=x", u"", PropertyValue::Kind::None, 0, u""},
        {"no equals sign", u"", PropertyValue::Kind::None, 0, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Each line gets a contact to itself. A line that sets nothing then leaves that contact
        // empty, and as empty contacts are not handed over, the None rows can simply expect no
        // contact at all.
        const std::vector<SeedContact> contacts = ReadContacts("[contact]\n" + c.line + "\n");
        if (c.kind == PropertyValue::Kind::None) {
            EXPECT_TRUE(contacts.empty());
            continue;
        }
        ASSERT_EQ(contacts.size(), 1u);
        ASSERT_EQ(contacts[0].size(), 1u);
        // Looked up by the schema's spelling, so the row with "fileas" passes only if the reader
        // ignores case in field names.
        EXPECT_EQ(contacts[0][0].first, FieldIndex(c.field));
        EXPECT_EQ(contacts[0][0].second.kind, c.kind);
        EXPECT_EQ(contacts[0][0].second.integer, c.integer);
        EXPECT_EQ(contacts[0][0].second.text, c.text);
    }
}

TEST(ContactSeedTest, ContactsAreHandedOverOneAtATime)
{
    // Four contact headers, of which two yield a contact. The text also covers a field before the
    // first header, a field given twice, a CR LF line end, a comment, a blank line, a line of over
    // 5000 characters and a last line with no line break.
    std::istringstream in("FileAs=before any contact\n"
                          "[contact]\nFileAs=First\nFileAs=First again\r\n"
                          "# a comment\n\n"
                          "[contact]\n"
                          "[contact]\nFileAs=" + std::string(5000, 'x') + "\n"
                          "[contact]\nPicture=ok\nMobileTelephoneNumber=+1 555 0100");
    std::vector<SeedContact> contacts;
    ReadContactSeed(
        in, [](const std::string &path) -> std::optional<std::vector<std::uint8_t>> {
            if (path == "ok")
                return std::vector<std::uint8_t>{1, 2, 3};
            return std::nullopt;
        },
        [&](SeedContact &&c) { contacts.push_back(std::move(c)); });
    // Empty contacts (and one whose only line was too long) give nothing.
    ASSERT_EQ(contacts.size(), 2u);
    // One property from two FileAs lines: the later value replaces the earlier one instead of
    // being added beside it. The carriage return that ended the line must not show up in the text
    // either.
    ASSERT_EQ(contacts[0].size(), 1u);
    EXPECT_EQ(contacts[0][0].second.text, u"First again");
    ASSERT_EQ(contacts[1].size(), 2u);
    // The property holds the bytes the picture reader returned, not the path written in the seed.
    EXPECT_EQ(contacts[1][0].second.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(contacts[1][1].second.text, u"+1 555 0100");
}

TEST(ContactSeedTest, PicturesStayInsideTheDeviceRoot)
{
    ContentDeviceRoot root;
    // The folder sub has to exist: pictures/sub/../a.png would then reach a real file, so its
    // refusal is due to the ".." and not to a missing path.
    std::filesystem::create_directories(root.Path() + "/pictures/sub");
    // These streams are temporaries, closed at the end of their statement, so each file is
    // complete on disk before ReadSeedPicture looks at it.
    std::ofstream(root.Path() + "/pictures/a.png", std::ios::binary) << "PNGBYTES";
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(root.Path() + "/pictures/big.png", std::ios::binary) << std::string(kMaxPictureBytes + 1, 'x');
    std::ofstream(root.Path() + "/pictures/empty.png", std::ios::binary);
    const struct {
        const char *path;
        bool read;
    } cases[] = {
        {"pictures/a.png", true},
        {"pictures/sub/../a.png", false},
        {"../outside.png", false},
        {"/etc/passwd", false},
        {"/dev/zero", false},
        {"pictures/sub", false},
        {"pictures/big.png", false},
        {"pictures/empty.png", false},
        {"pictures/missing.png", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const auto bytes = ReadSeedPicture(root.Path(), c.path);
        EXPECT_EQ(bytes.has_value(), c.read);
        // Only a picture that was read has bytes to compare; dereferencing the empty optional of
        // the other rows would be undefined.
        if (c.read) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "PNGBYTES");
        }
    }
}

TEST(ContactSeedTest, AHostileSeedStillOpensTheStore)
{
    ContentDeviceRoot root;
    // The seed has to be in place before the store is opened, as a new store takes its contacts
    // from it.
    std::ofstream(root.Path() + "/contacts.txt", std::ios::trunc)
        << "[contact]\nFileAs=Kept\nQxvFavorite=not a number\nBirthday=9999999999-99-99\n"
        << "Picture=../../../../dev/zero\n[contact]\nFileAs=Second\nQxvFavorite=1\n";
    std::string error;
    auto store = ContactStore::Open(error);
    ASSERT_TRUE(store) << error;
    // A bad line costs only itself. The first contact has three of them and is still stored, for
    // its FileAs.
    EXPECT_EQ(store->Query(u"", u"", false, error)->Count(), 2);
    // Only the second contact matches: "not a number" left the first without a QxvFavorite value,
    // while the 1 of the second counts as TRUE.
    EXPECT_EQ(store->Query(u"[QxvFavorite] = TRUE", u"", false, error)->Count(), 1);
}

// An entry is five fields separated by tabs: start, duration in seconds, direction, number and
// name. One field too few or too many drops the line, as does a date that does not exist or is not
// written at full width.
TEST(CallLogSeedTest, LinesGiveEntriesOrNothing)
{
    const struct {
        std::string line;
        bool kept;
    } cases[] = {
        {"2026-01-01 10:00:00\t5\toutgoing\t123\tGood", true},
        {"2024-02-29 23:59:59\t999999\tmissed\t-\t-\r", true},
        {"2023-02-29 10:00:00\t5\tmissed\t123\tNo such day", false},
        {"2026-13-01 10:00:00\t5\tmissed\t123\tNo such month", false},
        {"2026-01-01 24:00:00\t5\tmissed\t123\tNo such hour", false},
        {"1969-12-31 23:59:59\t5\tmissed\t123\tBefore 1970", false},
        {"2026-1-1 10:00:00\t5\tmissed\t123\tShort date", false},
        {"2026-01-01 10:00:00x\t5\tmissed\t123\tTrailing", false},
        {"2026-01-01 10:00:00\t1234567\tmissed\t123\tLong duration", false},
        {"2026-01-01 10:00:00\t-5\tmissed\t123\tNegative duration", false},
        {"2026-01-01 10:00:00\t5\tsideways\t123\tDirection", false},
        {"2026-01-01 10:00:00\t5\tmissed\t123", false},
        {"2026-01-01 10:00:00\t5\tmissed\t123\tname\textra", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReadCalls(c.line + "\n").size(), c.kept ? 1u : 0u);
    }
    const std::vector<CallLogRecord> calls = ReadCalls("2024-02-29 23:59:59\t10\tincoming\t+1 (555) 0100\tZoë\n");
    ASSERT_EQ(calls.size(), 1u);
    // 2024-02-29 23:59:59 UTC as a file time.
    EXPECT_EQ(calls[0].startTime, 133537247990000000ull);
    EXPECT_EQ(calls[0].endTime - calls[0].startTime, 10 * 10000000ull);
    EXPECT_EQ(calls[0].direction, IOM_INCOMING);
    EXPECT_EQ(calls[0].flags, CALLLOG_CONNECTED | CALLLOG_ENDED);
    // With value_or a missing number fails the comparison as an empty text, rather than the test
    // reading an empty optional.
    EXPECT_EQ(calls[0].number.value_or(u""), u"+1 (555) 0100");
    EXPECT_EQ(calls[0].name.value_or(u""), u"Zoë");
}

TEST(CallLogSeedTest, ReadingStopsAtTheLimitAndSkipsOverlongLines)
{
    // One character past the longest line allowed. The entries after it must still be read, so
    // skipping has to stop at the line break.
    std::string text(kMaxCallLogSeedLine + 1, 'x');
    text += "\n";
    const std::string entry = "2026-01-01 10:00:00\t5\tmissed\t1\t-\n";
    for (std::size_t i = 0; i < kMaxCallLogSeedEntries + 5; ++i)
        text += entry;
    EXPECT_EQ(ReadCalls(text).size(), kMaxCallLogSeedEntries);
    // Entries the store does not keep do not count.
    std::istringstream in(entry + entry + entry);
    int offered = 0;
    // Refuses the first entry and keeps the other two. All three are still offered, so a refusal
    // does not end the reading.
    ReadCallLogSeed(in, [&](const CallLogRecord &) { return ++offered > 1; });
    EXPECT_EQ(offered, 3);
    // A last line without its line break still counts.
    EXPECT_EQ(ReadCalls("2026-01-01 10:00:00\t5\tmissed\t1\t-").size(), 1u);
}

} // namespace
