/*
 * Finds the family name of a font file, adds the font to the system by path and writes a registry
 * link so that glyphs it lacks can come from Tahoma. Registering reads the name first, because the
 * link is stored under that name. The path form of the name reader copies only the table directory
 * and the name table into a small buffer, laid out so that the in-memory form can parse it like a
 * whole font. A name that cannot be read stops the registration before the registry or the font
 * list is touched.
 */
#include "tavra/include/PrivateFont.h"

#include "platform/fs/HostFile.h"
#include "platform/fs/OpenPath.h"
#include "platform/gdi/PrivateFonts.h"
#include "platform/io/UniqueFd.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/CodePage.h"
#include "tavra/src/HostPath.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tavra {

namespace {

constexpr int kMaxNameUnits = 63;
constexpr char16_t kLinkKey[] = u"Software\\Microsoft\\FontLink\\SystemLink";
// In bytes, not characters: 512 bytes hold 256 UTF-16 units.
constexpr uint32_t kLinkReadLimit = 512;

// Font files store numbers with the high byte first, so they are put together byte by byte,
// whatever the machine's order or the pointer's alignment: 01 02 gives 258.
uint16_t U16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t U32(const uint8_t *p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// All a family name can be read from: the records reach at most 65535 * 12 bytes
// in, the names at most two 64 KiB offsets and a 64 KiB length past the table.
constexpr uint32_t kMaxNameTable = 1u << 20;

// Exactly `size` bytes at `offset` of the file, or false.
bool ReadFontBytes(int fd, uint64_t offset, size_t size, std::string &bytes)
{
    bytes.resize(size);
    return platform::io::UniqueFd::ReadUpToAt(fd, bytes.data(), size, offset) == long(size);
}

// Of the font file the descriptor reads (its first face, of a collection), what
// ReadFamilyName looks at: its table directory, and its name table moved to just
// after it. Read, never mapped: a file cut while it is read is a name not found,
// never a fault, and a large font costs only these few reads.
bool ReadNameParts(int fd, std::string &font)
{
    std::string head;
    // Sixteen bytes reach just past the first face's offset, which a collection keeps at byte 12;
    // a plain font has its directory at 0.
    if (!ReadFontBytes(fd, 0, 16, head))
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(head.data());
    const uint64_t directory = std::memcmp(bytes, "ttcf", 4) == 0 ? U32(bytes + 12) : 0;
    if (!ReadFontBytes(fd, directory, 12, font))
        return false;
    const size_t records = size_t(U16(reinterpret_cast<const uint8_t *>(font.data()) + 4)) * 16;
    std::string table;
    if (!ReadFontBytes(fd, directory + 12, records, table))
        return false;
    // `font` now starts with the directory itself, so a collection's face looks like a plain font
    // to the parser. With 10 tables it holds 12 + 160 = 172 bytes.
    font += table;
    for (size_t at = 12; at < font.size(); at += 16) {
        auto *record = reinterpret_cast<uint8_t *>(font.data()) + at;
        if (std::memcmp(record, "name", 4) != 0)
            continue;
        const uint32_t length = std::min(U32(record + 12), kMaxNameTable);
        table.resize(length);
        // A short read is accepted, as the recorded length may be capped or run past the file's
        // end; the parser checks each name against the bytes that arrived. Nothing read at all is
        // a failure.
        const long got = platform::io::UniqueFd::ReadUpToAt(fd, table.data(), length, U32(record + 8));
        if (got <= 0)
            return false;
        // The record must point to the table's new place, 172 in the example of 10 tables, written
        // high byte first. This comes before the append, which may reallocate `font` and leave
        // `record` dangling.
        const uint32_t moved = uint32_t(font.size());
        for (int i = 0; i < 4; ++i)
            record[8 + i] = uint8_t(moved >> (24 - 8 * i));
        font.append(table, 0, size_t(got));
        return true;
    }
    return false;
}

} // namespace

// Takes the first Windows family name record (platform 3, name 1) whose text lies inside the data.
// Each offset is compared with `size` before it is subtracted, since the unsigned difference would
// otherwise wrap and let a bad offset through. `name` is written only on success.
bool PrivateFont::ReadFamilyName(const uint8_t *data, size_t size, Bstrlib::BString &name)
{
    if (!data || size < 16)
        return false;
    size_t directory = 0;
    if (data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f') {
        directory = U32(data + 12);
        if (directory > size || size - directory < 12)
            return false;
    }
    const uint8_t *header = data + directory;
    const uint32_t tables = U16(header + 4);
    const uint32_t searchRange = U16(header + 6);
    const uint32_t rangeShift = U16(header + 10);
    if (tables == 0)
        return false;
    // The header must agree with its own table count, which turns away data that is no font. For
    // 10 tables the largest power of two is 8, so searchRange must be 128 and rangeShift 160 - 128
    // = 32.
    uint32_t power = 1;
    while (power * 2 <= tables)
        power *= 2;
    if (searchRange != 16 * power || rangeShift != 16 * tables - searchRange)
        return false;
    if (size - directory - 12 < size_t(tables) * 16)
        return false;

    size_t nameTable = 0;
    for (uint32_t i = 0; i < tables; ++i) {
        const uint8_t *record = header + 12 + size_t(i) * 16;
        if (record[0] == 'n' && record[1] == 'a' && record[2] == 'm' && record[3] == 'e') {
            nameTable = U32(record + 8);
            break;
        }
    }
    // Zero means that no name table was listed. The six bytes are the table's fixed header, read
    // just below.
    if (nameTable == 0 || nameTable >= size || size - nameTable < 6)
        return false;

    const uint8_t *table = data + nameTable;
    const uint32_t records = U16(table + 2);
    const size_t storage = nameTable + U16(table + 4);
    if (size - nameTable - 6 < size_t(records) * 12)
        return false;
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t *record = table + 6 + size_t(i) * 12;
        const uint16_t platformId = U16(record), encoding = U16(record + 2), language = U16(record + 4);
        const uint16_t nameId = U16(record + 6), length = U16(record + 8), offset = U16(record + 10);
        if (platformId != 3 || nameId != 1)
            continue;
        // Text offsets count from the storage area, not from the record. A record reaching past
        // the data is skipped, and a later one may still serve.
        const size_t start = storage + offset;
        if (start > size || size - start < length)
            continue;
        std::u16string units;
        if (encoding == 1) {
            // Two bytes make one unit; an odd last byte is dropped.
            for (size_t k = 0; k + 1 < length && units.size() < size_t(kMaxNameUnits); k += 2)
                units.push_back(char16_t(U16(data + start + k)));
        } else {
            const std::string_view bytes(reinterpret_cast<const char *>(data + start), length);
            int count = platform::text::MultiByteToWide(language, bytes, nullptr, 0);
            if (count > 0) {
                std::u16string all(size_t(count), u'\0');
                count = platform::text::MultiByteToWide(language, bytes, all.data(), count);
                all.resize(size_t(count > 0 ? count : 0));
                units.assign(all, 0, std::min<size_t>(all.size(), kMaxNameUnits));
            }
        }
        // A NUL inside the record ends the name, as it would a wide string.
        if (const size_t nul = units.find(u'\0'); nul != std::u16string::npos)
            units.resize(nul);
        // An empty name (or one the code page cannot give) is no usable name.
        if (units.empty() || units.size() > size_t(kMaxFaceName))
            return false;
        name = Bstrlib::BString(std::u16string_view(units));
        return true;
    }
    return false;
}

bool PrivateFont::ReadFamilyName(const char16_t *path, Bstrlib::BString &name)
{
    if (!path)
        return false;
    const platform::io::UniqueFd fd(platform::fs::OpenFile(platform::fs::OpenPath(path), platform::fs::OpenOptions{}));
    std::string font;
    if (!fd || !ReadNameParts(fd.Get(), font))
        return false;
    return ReadFamilyName(reinterpret_cast<const uint8_t *>(font.data()), font.size(), name);
}

void PrivateFont::WriteFontLink(const Bstrlib::BString &faceName)
{
    namespace reg = platform::registry;
    reg::Key key = reg::Key::Null;
    if (reg::CreateKey(reg::HKEY_LOCAL_MACHINE, kLinkKey, key) != reg::ERROR_SUCCESS)
        return;
    std::u16string text;
    // One unit more than the read limit, so a value that fills all 512 bytes still has room for
    // the terminator at index 256.
    char16_t existing[kLinkReadLimit / 2 + 1] = {};
    uint32_t type = 0, size = kLinkReadLimit;
    if (reg::QueryValue(key, u"Tahoma", &type, reinterpret_cast<uint8_t *>(existing), &size) == reg::ERROR_SUCCESS) {
        // The stored value may lack a terminator, so one is put after the units actually read: 20
        // bytes end at index 10.
        existing[std::min<uint32_t>(size, kLinkReadLimit) / 2] = u'\0';
        text = existing;
        text += u';';
    }
    // Tahoma's own links, when there are any, come first and Tahoma itself last; without them this
    // entry stands alone.
    text += u"\\windows\\tahoma.ttf,Tahoma";
    // The size is in bytes and counts the terminator: the 26 units of the Tahoma entry alone give
    // 54.
    reg::SetValue(key, faceName.view(), reg::REG_SZ, reinterpret_cast<const uint8_t *>(text.c_str()),
                  uint32_t((text.size() + 1) * sizeof(char16_t)));
    reg::CloseKey(key);
}

bool PrivateFont::Register(const char16_t *path, Bstrlib::BString &faceName)
{
    // This also turns away a null path, before HostPath is given it. `faceName` is set from here
    // on, even if adding the font then fails.
    if (!ReadFamilyName(path, faceName))
        return false;
    WriteFontLink(faceName);
    return platform::gdi::AddFontResource(HostPath(path)) > 0;
}

void PrivateFont::Unregister(const char16_t *path)
{
    if (path)
        platform::gdi::RemoveFontResource(HostPath(path));
}

} // namespace tavra
