// Private fonts: the family name read from TrueType files, registration once per
// file, the font-link registry value, and the fonts made from them.
#include "platform/gdi/Font.h"
#include "platform/gdi/PrivateFonts.h"
#include "platform/registry/RegistryApi.h"
#include "tavra/include/FontResource.h"
#include "tavra/include/FontResourceCache.h"
#include "tavra/include/PrivateFont.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tavra::FontResource;
using tavra::FontResourceCache;
using tavra::PrivateFont;
namespace fs = std::filesystem;
namespace reg = platform::registry;

// A complete system font. The files BuildFont makes hold little more than a name, and registration
// refuses such a file, so tests that register or load a font copy this one.
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The defaults describe a Windows Unicode family name in US English. The bytes are stored as
// given, so a test can also supply single-byte text or text for another platform.
struct NameRecord {
    uint16_t platform = 3, encoding = 1, language = 0x409, nameId = 1;
    std::vector<uint8_t> bytes;
};

// TrueType stores Unicode names high byte first, so u"Bad" becomes 00 42 00 61 00 64. The result
// has two bytes per unit, and record lengths count these bytes, not units.
std::vector<uint8_t> Utf16Be(std::u16string_view text)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(uint8_t(unit >> 8));
        bytes.push_back(uint8_t(unit));
    }
    return bytes;
}

NameRecord Family(std::u16string_view name) { return {3, 1, 0x409, 1, Utf16Be(name)}; }

// Writes over two existing bytes, big-endian, without a bounds check, so the buffer must already
// have its full size. Bits above the low 16 are dropped.
void Put16(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    out[at] = uint8_t(value >> 8);
    out[at + 1] = uint8_t(value);
}
void Put32(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    Put16(out, at, value >> 16);
    Put16(out, at + 2, value & 0xffff);
}

struct FontShape {
    // Counts the name table itself, so it must be at least 1: the last directory entry is the one
    // that becomes "name".
    int tables = 1;
    bool collection = false;
    bool badSearchRange = false;
    // A record whose string runs past the end of the file comes first.
    bool brokenFirstRecord = false;
};

// A TrueType file (or a one-font collection) with a name table and nothing else useful.
std::vector<uint8_t> BuildFont(const std::vector<NameRecord> &records, FontShape shape = {})
{
    // A collection starts with a 16-byte header: tag, version, font count and one directory
    // offset. The font's own directory follows it, so the directory fields are written relative to
    // base.
    const size_t base = shape.collection ? 16 : 0;
    const size_t n = size_t(shape.tables);
    // The directory takes 12 bytes plus 16 for each table. With one table the name table starts at
    // 28, or at 44 in a collection.
    const size_t nameTable = base + 12 + 16 * n;
    std::vector<NameRecord> all = records;
    if (shape.brokenFirstRecord)
        all.insert(all.begin(), NameRecord{3, 1, 0x409, 1, Utf16Be(u"Broken")});
    // Where the strings begin, counted from the start of the name table: a 6-byte header and 12
    // bytes per record, so 18 for a single record.
    const size_t storage = 6 + 12 * all.size();
    size_t stringsSize = 0;
    for (const NameRecord &record : all)
        stringsSize += record.bytes.size();
    // The zero fill matters: fields not written below, such as checksums, the name table's format
    // and the filler tables' offsets and lengths, stay 0.
    std::vector<uint8_t> out(nameTable + storage + stringsSize, 0);

    if (shape.collection) {
        out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f';
        Put32(out, 4, 0x00010000);
        Put32(out, 8, 1);
        Put32(out, 12, uint32_t(base));
    }
    Put32(out, base, 0x00010000);
    Put16(out, base + 4, uint32_t(n));
    // The search fields follow from the largest power of two not above the table count. Five
    // tables give power 4, selector 2, range 64 and a remainder of 80 - 64 = 16; sixteen give 256,
    // 4 and 0.
    uint32_t power = 1, selector = 0;
    while (power * 2 <= n)
        power *= 2, ++selector;
    const uint32_t searchRange = 16 * power + (shape.badSearchRange ? 16 : 0);
    Put16(out, base + 6, searchRange);
    Put16(out, base + 8, selector);
    // With a bad search range and one table this is 16 - 32, which wraps; Put16 keeps the low
    // half, 0xFFF0.
    Put16(out, base + 10, uint32_t(16 * n - searchRange));
    for (size_t i = 0; i < n; ++i) {
        const size_t record = base + 12 + 16 * i;
        // The name table comes last, after the "zzzz" entries, so a reader that looks only at the
        // first entry, or relies on tag order, does not find it.
        const bool isName = i == n - 1;
        const char *tag = isName ? "name" : "zzzz";
        std::copy(tag, tag + 4, out.begin() + std::ptrdiff_t(record));
        if (isName) {
            // Table offsets count from the start of the file, in a collection too, which is why
            // nameTable already includes base.
            Put32(out, record + 8, uint32_t(nameTable));
            Put32(out, record + 12, uint32_t(storage + stringsSize));
        }
    }
    Put16(out, nameTable + 2, uint32_t(all.size()));
    Put16(out, nameTable + 4, uint32_t(storage));
    size_t offset = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const size_t record = nameTable + 6 + 12 * i;
        const NameRecord &r = all[i];
        Put16(out, record, r.platform);
        Put16(out, record + 2, r.encoding);
        Put16(out, record + 4, r.language);
        Put16(out, record + 6, r.nameId);
        Put16(out, record + 8, uint32_t(r.bytes.size()));
        // 0xF000 is 61440, far beyond these small files. The broken record's 12 bytes are still
        // stored, so the offsets of the records after it start at 12 and stay correct.
        Put16(out, record + 10, uint32_t(shape.brokenFirstRecord && i == 0 ? 0xF000 : offset));
        std::copy(r.bytes.begin(), r.bytes.end(), out.begin() + std::ptrdiff_t(nameTable + storage + offset));
        offset += r.bytes.size();
    }
    return out;
}

// What ReadFamilyName answers: the name, or "<fail>".
std::u16string FamilyOf(const std::vector<uint8_t> &file)
{
    Bstrlib::BString name;
    // A refusal becomes a text that no case uses as a name, so one comparison covers both the
    // result and the name.
    if (!PrivateFont::ReadFamilyName(file.data(), file.size(), name))
        return u"<fail>";
    return std::u16string(name.view());
}

// A device root (for the registry) with a folder of font files, removed afterwards.
class PrivateFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder / "Fonts");
        // A fatal failure here ends SetUp and keeps the test body from running, so a machine
        // without the font gets this message instead of an exception from the copy.
        ASSERT_TRUE(fs::exists(kFontFile)) << "fonts-dejavu-core is needed";
        fs::copy_file(kFontFile, folder / "Fonts" / "face.ttf");
    }

    // The device path of a file below the folder, which is the device root.
    static Bstrlib::BString Path(const std::string &relative)
    {
        return Bstrlib::BString(testsupport::TempDeviceRoot::DevicePath(relative));
    }

    void Write(const std::string &relative, const std::vector<uint8_t> &bytes) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next call reads it. The parent folder must already exist.
        std::ofstream(folder / relative, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::u16string LinkValue(std::u16string_view name)
    {
        reg::Key key = reg::Key::Null;
        if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\FontLink\\SystemLink", reg::KEY_READ, key) !=
            reg::ERROR_SUCCESS)
            return u"<no key>";
        char16_t buffer[600] = {};
        // Two bytes are held back from the size, so the last unit of the zeroed buffer stays 0 and
        // the text ends even if the value was stored without a terminator.
        uint32_t type = 0, size = sizeof(buffer) - 2;
        const reg::Status status = reg::QueryValue(key, name, &type, reinterpret_cast<uint8_t *>(buffer), &size);
        reg::CloseKey(key);
        if (status != reg::ERROR_SUCCESS)
            return u"<no value>";
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(type, reg::REG_SZ);
        return buffer;
    }

    // Must stay declared before folder, whose initializer calls device.Path(); members are
    // initialized in declaration order.
    testsupport::TempDeviceRoot device;
    const fs::path folder = device.Path();
};

} // namespace

// The cases fix the limits of what is accepted: 31 units pass and 32 fail, and records that do not
// fit are passed over until one does. With encoding 0 the language field is taken as a code page,
// so byte 0xE9 under 1252 reads as é, while 0x409 (1033) names no code page and fails.
TEST(PrivateFontName, ReadsTheFamilyNameFromTheNameTable)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        std::u16string expected;
    } const cases[] = {
        {"plain", BuildFont({Family(u"Movie Face")}), u"Movie Face"},
        {"31 units", BuildFont({Family(std::u16string(31, u'x'))}), std::u16string(31, u'x')},
        {"32 units", BuildFont({Family(std::u16string(32, u'x'))}), u"<fail>"},
        {"16 tables", BuildFont({Family(u"Sixteen")}, {.tables = 16}), u"Sixteen"},
        {"5 tables", BuildFont({Family(u"Five")}, {.tables = 5}), u"Five"},
        {"collection", BuildFont({Family(u"First Of Many")}, {.collection = true}), u"First Of Many"},
        {"bad search range", BuildFont({Family(u"Bad")}, {.badSearchRange = true}), u"<fail>"},
        {"platform 1 only", BuildFont({{1, 0, 0, 1, {'M', 'a', 'c'}}}), u"<fail>"},
        {"other name ids only", BuildFont({{3, 1, 0x409, 4, Utf16Be(u"Full Name")}}), u"<fail>"},
        {"first fitting record", BuildFont({{1, 0, 0, 1, {'M'}}, Family(u"Windows")}, {.brokenFirstRecord = true}),
         u"Windows"},
        {"code page", BuildFont({{3, 0, 1252, 1, {'C', 'a', 'f', 0xE9}}}), u"Caf\u00e9"},
        {"no name records", BuildFont({}), u"<fail>"},
        {"empty name", BuildFont({Family(u"")}), u"<fail>"},
        {"unknown code page", BuildFont({{3, 0, 0x409, 1, {'A', 'b'}}}), u"<fail>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FamilyOf(c.file), c.expected) << c.what;
}

TEST(PrivateFontName, RefusesTruncatedAndForeignFiles)
{
    const std::vector<uint8_t> good = BuildFont({Family(u"Whole")});
    ASSERT_EQ(FamilyOf(good), u"Whole");
    // Every cut of the file fails cleanly except ones that keep the whole name.
    for (size_t size = 0; size < good.size(); ++size) {
        // The string storage is the end of the file, so even the longest cut, 55 of 56 bytes,
        // loses the last byte of the name.
        const std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        EXPECT_EQ(FamilyOf(cut), u"<fail>") << size;
    }
    std::vector<uint8_t> collection = BuildFont({Family(u"x")}, {.collection = true});
    // The file has 64 bytes, so the directory starts at 60: inside the file, but with only 4 of
    // its 12 header bytes there.
    Put32(collection, 12, uint32_t(collection.size() - 4));  // directory beyond the file
    EXPECT_EQ(FamilyOf(collection), u"<fail>");
    EXPECT_EQ(FamilyOf(std::vector<uint8_t>(64, 0xff)), u"<fail>");
    Bstrlib::BString name;
    EXPECT_FALSE(PrivateFont::ReadFamilyName(nullptr, 100, name));
    EXPECT_FALSE(PrivateFont::ReadFamilyName(static_cast<const char16_t *>(nullptr), name));
}

TEST_F(PrivateFontTest, ReadsARealFontFile)
{
    Bstrlib::BString name;
    ASSERT_TRUE(PrivateFont::ReadFamilyName(Path("Fonts/face.ttf"), name));
    EXPECT_EQ(name, u"DejaVu Sans");
    EXPECT_FALSE(PrivateFont::ReadFamilyName(Path("Fonts/missing.ttf"), name));
}

TEST_F(PrivateFontTest, TheSameFileInAnyCaseIsRegisteredOnce)
{
    FontResourceCache cache;
    Bstrlib::BString first, second;
    ASSERT_TRUE(cache.GetFaceName(Path("Fonts/face.ttf"), first));
    Bstrlib::BString upper = Path("Fonts/face.ttf");
    // "face.ttf" has 8 characters, so this is where the file name starts; the folder part keeps
    // its case.
    const int file = upper.length() - 8;
    upper.replace(file, 8, u"FACE.TTF");
    ASSERT_TRUE(cache.GetFaceName(upper, second));
    EXPECT_EQ(first, u"DejaVu Sans");
    EXPECT_EQ(second, first);
    EXPECT_EQ(cache.GetCount(), 1u);
    const std::string hostPath = (folder / "Fonts" / "face.ttf").string();
    // The use count is kept under the host path, though the cache was given device paths. A count
    // of 2 would mean the upper-case spelling registered the file again.
    EXPECT_EQ(platform::gdi::FontResourceUseCount(hostPath), 1);

    // The cache going away removes what it registered.
    cache.Clear();
    EXPECT_EQ(platform::gdi::FontResourceUseCount(hostPath), 0);
    EXPECT_EQ(cache.GetCount(), 0u);
}

TEST_F(PrivateFontTest, AFailedFileLeavesNoEntryAndIsTriedAgain)
{
    FontResourceCache cache;
    Bstrlib::BString name;
    // The file does not exist yet. Were this failure remembered, the same path would still fail
    // after the file is copied in below.
    EXPECT_FALSE(cache.GetFaceName(Path("Fonts/later.ttf"), name));
    Write("Fonts/bad.ttf", BuildFont({{1, 0, 0, 1, {'M', 'a', 'c'}}}));
    EXPECT_FALSE(cache.GetFaceName(Path("Fonts/bad.ttf"), name));
    // A readable name in a file the system cannot use as a font is refused too.
    Write("Fonts/notafont.ttf", BuildFont({Family(u"Name Only")}));
    EXPECT_FALSE(cache.GetFaceName(Path("Fonts/notafont.ttf"), name));
    EXPECT_EQ(cache.GetCount(), 0u);

    fs::copy_file(kFontFile, folder / "Fonts" / "later.ttf");
    EXPECT_TRUE(cache.GetFaceName(Path("Fonts/later.ttf"), name));
    EXPECT_EQ(cache.GetCount(), 1u);
}

TEST_F(PrivateFontTest, RegistrationLinksTheFaceToTahoma)
{
    FontResourceCache cache;
    Bstrlib::BString name;
    ASSERT_TRUE(cache.GetFaceName(Path("Fonts/face.ttf"), name));
    EXPECT_EQ(LinkValue(u"DejaVu Sans"), u"\\windows\\tahoma.ttf,Tahoma");

    // Tahoma's own links come first.
    ASSERT_EQ(reg::SetString(reg::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\FontLink\\SystemLink", u"Tahoma",
                             u"\\windows\\extra.ttf,Extra"),
              reg::ERROR_SUCCESS);
    // A copy under a new path counts as another file and is registered, which writes the link
    // value for the same face again. Asking for face.ttf once more would find its entry and leave
    // the old value.
    fs::copy_file(kFontFile, folder / "Fonts" / "again.ttf");
    ASSERT_TRUE(cache.GetFaceName(Path("Fonts/again.ttf"), name));
    EXPECT_EQ(LinkValue(u"DejaVu Sans"), u"\\windows\\extra.ttf,Extra;\\windows\\tahoma.ttf,Tahoma");
}

TEST_F(PrivateFontTest, LoadMakesTheFontInTheRequestedSizeAndStyle)
{
    FontResource font;
    EXPECT_EQ(static_cast<platform::gdi::HFONT>(font), nullptr);
    ASSERT_TRUE(font.Load(Path("Fonts/face.ttf"), u"Ignored Name", 12, true, false, true, false));
    EXPECT_EQ(font.GetFontName(), u"DejaVu Sans");
    platform::gdi::HFONT handle = font;
    ASSERT_NE(handle, nullptr);
    // A negative height asks GDI for the character height rather than the cell height, so size 12
    // becomes -12.
    EXPECT_EQ(handle->GetLogFont().height, -12);
    EXPECT_EQ(handle->GetLogFont().weight, 700);
    EXPECT_TRUE(handle->GetLogFont().underline);
    EXPECT_EQ(handle->GetLogFont().quality, 4);
    EXPECT_EQ(handle->GetLogFont().faceName, u"DejaVu Sans");
    EXPECT_TRUE(font.IsBold() && font.IsUnderline() && !font.IsItalic() && !font.IsStrikeout());

    // Loading again into the same object replaces its font and style, so the handle is fetched
    // anew from here on.
    ASSERT_TRUE(font.Load(Path("Fonts/face.ttf"), u"", 20, false, true, false, true));
    EXPECT_EQ(static_cast<platform::gdi::HFONT>(font)->GetLogFont().weight, 400);
    EXPECT_EQ(static_cast<platform::gdi::HFONT>(font)->GetLogFont().height, -20);

    // Copies share the font, which outlives the object it came from.
    auto copy = std::make_unique<FontResource>(font);
    font.Clear();
    EXPECT_EQ(static_cast<platform::gdi::HFONT>(font), nullptr);
    EXPECT_EQ(font.GetFontName(), u"DejaVu Sans") << "Clear keeps the name";
    ASSERT_NE(static_cast<platform::gdi::HFONT>(*copy), nullptr);
    EXPECT_GT(static_cast<platform::gdi::HFONT>(*copy)->GetGlyph(U'A').advance, 0);

    // The name passed is that of a real face, yet the load fails: a missing file is not replaced
    // by a font found by name.
    EXPECT_FALSE(font.Load(Path("Fonts/none.ttf"), u"DejaVu Sans", 12, false, false, false, false));
    EXPECT_EQ(static_cast<platform::gdi::HFONT>(font), nullptr);
}

namespace {

TEST_F(PrivateFontTest, SizesAtTheEndsOfTheRangeAreClamped)
{
    // INT_MIN has no positive counterpart in an int, so the size has to be clamped before its sign
    // is turned.
    for (const int size : {INT_MIN, -100000, 100000, INT_MAX}) {
        SCOPED_TRACE(size);
        FontResource font;
        ASSERT_TRUE(font.Load(Path("Fonts/face.ttf"), u"", size, false, false, false, false));
        const platform::gdi::HFONT handle = font;
        ASSERT_NE(handle, nullptr);
        const int limit = platform::gdi::Font::kMaxPixelSize;
        // The sign is turned as for ordinary sizes: 100000 gives -limit and -100000 gives +limit.
        EXPECT_EQ(handle->GetLogFont().height, size < 0 ? limit : -limit);
        EXPECT_LE(handle->LineHeight(), 2 * limit);
    }
}

} // namespace
