/*
 * Parses contact seed text into lists of field index and value, and loads the picture files it
 * names. ReadContactSeed gathers one contact at a time and passes it on at the next "[contact]"
 * line or at the end of the input. ParseValue picks the conversion by column name; when it refuses
 * a value, an earlier one for the same field stays. ReadSeedPicture does the file reading for a
 * caller that supplies the device root.
 */
#include "platform/pim/ContactSeed.h"

#include "platform/fs/HostFile.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "platform/pim/SeedLines.h"
#include "platform/text/Utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace platform::pim {

namespace {

// A decimal or 0x-hexadecimal number of at most 32 bits.
std::optional<std::int64_t> ParseNumber(std::string_view text)
{
    unsigned base = 10;
    // A bare "0x" is too short for this branch and fails as decimal at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so the 64-bit value cannot overflow in the next
        // multiplication.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return std::int64_t(value);
}

// Days from 1970-01-01 of a date by the civil calendar.
std::int64_t DaysFromEpoch(int y, int m, int d)
{
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: April
    // gives 155 / 5 = 31.
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return std::int64_t(era) * 146097 + std::int64_t(doe) - 719468;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD" as a file time (100-ns units since 1601-01-01).
std::optional<std::int64_t> ParseDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    const int y = parts[0], m = parts[1], d = parts[2];
    // February has 29 here; the test below refuses that day in common years, so 2000-02-29 passes
    // and 1900-02-29 does not.
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1601 || m < 1 || m > 12 || d < 1 || d > kMonthDays[m - 1] || (m == 2 && d == 29 && !LeapYear(y)))
        return std::nullopt;
    // A day has 864000000000 units of 100 ns. Four year digits end at 9999, which stays well
    // within 64 bits.
    return (DaysFromEpoch(y, m, d) - DaysFromEpoch(1601, 1, 1)) * 864000000000LL;
}

std::optional<PropertyValue> ParseValue(const std::string &column, const std::string &value,
                                        const SeedPictureReader &picture)
{
    if (column == "Picture") {
        // Without a reader, a picture line is refused like an unreadable file.
        std::optional<std::vector<std::uint8_t>> bytes = picture ? picture(value) : std::nullopt;
        if (!bytes || bytes->empty() || bytes->size() > kMaxPictureBytes)
            return std::nullopt;
        return PropertyValue::Bytes(std::move(*bytes));
    }
    if (column == "QxvFavorite" || column == "QxvFavoriteNumber") {
        const std::optional<std::int64_t> number = ParseNumber(value);
        if (!number)
            return std::nullopt;
        return PropertyValue::Integer(*number);
    }
    if (column == "Birthday" || column == "Anniversary") {
        const std::optional<std::int64_t> date = ParseDate(value);
        if (!date)
            return std::nullopt;
        return PropertyValue::Integer(*date);
    }
    // No check is made here: "Nickname=" gives an empty text, which still counts as a field.
    return PropertyValue::Text(text::FromUtf8(value));
}

} // namespace

void ReadContactSeed(std::istream &in, const SeedPictureReader &picture, const std::function<void(SeedContact &&)> &add)
{
    SeedLines lines(in, kMaxContactSeedLine);
    std::string line;
    SeedContact contact;
    bool open = false;
    std::size_t contacts = 0;
    auto finish = [&] {
        if (open && !contact.empty()) {
            add(std::move(contact));
            ++contacts;
        }
        // A moved-from vector has no specified content, so it is cleared before it is filled
        // again.
        contact.clear();
    };
    while (lines.Next(line)) {
        if (line == "[contact]") {
            finish();
            // Tested after finish, so the contact that reaches the limit is still handed over.
            if (contacts >= kMaxSeedContacts)
                return;
            open = true;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || !open)
            continue;
        // Split at the first '=', so a value may contain more of them: "WebPage=a=b" sets "a=b".
        const int field = FieldIndex(text::FromUtf8(std::string_view(line).substr(0, eq)));
        // Covers both an unknown name (-1) and the read-only object id (0).
        if (field <= kObjectIdField)
            continue;
        std::optional<PropertyValue> value = ParseValue(FieldColumn(field), line.substr(eq + 1), picture);
        if (!value)
            continue;
        // Replacing in place keeps a field from appearing twice in one contact, and so a column
        // from being set twice in the UPDATE that Save builds.
        auto same = std::find_if(contact.begin(), contact.end(), [field](const auto &f) { return f.first == field; });
        if (same != contact.end())
            same->second = std::move(*value);
        else
            contact.emplace_back(field, std::move(*value));
    }
    // The last contact has no "[contact]" line after it to end it.
    finish();
}

std::optional<std::vector<std::uint8_t>> ReadSeedPicture(const std::string &deviceRoot, const std::string &path)
{
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return std::nullopt;
    // Backslashes separate parts as well, so "a\..\b" is refused like "a/../b". Only a whole part
    // counts: "a..b" passes.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (std::string_view(path).substr(start, end - start) == "..")
            return std::nullopt;
        start = end + 1;
    }
    std::string read;
    if (platform::fs::ReadWholeFile(deviceRoot + "/" + path, kMaxPictureBytes, read) !=
            platform::fs::FileRefusal::None ||
        read.empty())
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes(std::in_place, read.begin(), read.end());
    return bytes;
}

} // namespace platform::pim
