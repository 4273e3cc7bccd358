/*
 * Cuts the raw bytes of a media list into lines, and a line into the fields of a MediaLine. Read,
 * in the header, drives both: it takes all the lines first, then hands them to ParseLine one by
 * one, and a line refused there is passed over while the reading goes on. Neither method keeps
 * state between calls.
 */
#include "services/camera_album/MediaListReader.h"

#include "services/audio/PlaylistId.h"
#include "caps/AlbumLog.h"

namespace Trelin::Services::CameraAlbum {

std::vector<std::u16string> MediaListReader::Lines(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    bool open = false;
    // An odd last byte is no whole unit and is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0xFEFF || unit == u'\r')
            continue;
        if (unit == u'\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            continue;
        }
        open = true;
        line.push_back(unit);
        // A line of 2,000 units becomes pieces of 1,023 and 977, each trimmed to 779 below.
        if (line.size() == kMaxLine) {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
        }
    }
    // A text that ends in a newline gets no extra empty line here.
    if (open)
        lines.push_back(std::move(line));
    for (std::u16string &l : lines) {
        if (l.size() > kLineUnits - 1)
            l.resize(kLineUnits - 1);
    }
    return lines;
}

bool MediaListReader::ParseLine(std::u16string_view line, MediaLine &item)
{
    std::vector<std::u16string_view> fields;
    std::size_t at = 0;
    // "a::5" gives "a" and 5: an empty field leaves no gap, so later ones move up. A fifth field
    // is ignored.
    while (fields.size() < 4) {
        while (at < line.size() && line[at] == u':')
            ++at;
        if (at >= line.size())
            break;
        std::size_t end = line.find(u':', at);
        if (end == std::u16string_view::npos)
            end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    if (fields.empty())
        return false;
    if (fields[0].size() > kMaxText || (fields.size() > 3 && fields[3].size() > kMaxText)) {
        const std::u16string shown(fields[0].substr(0, 64));
        AlbumLog(u"media list line of %d units skipped: %s", static_cast<int>(line.size()), shown.c_str());
        return false;
    }
    item.path.assign(fields[0]);
    item.property0 = fields.size() > 1 ? AudioManager::LeadingInteger(fields[1]) : 0;
    item.property1 = fields.size() > 2 ? AudioManager::LeadingInteger(fields[2]) : 0;
    item.property2 = fields.size() > 3 ? std::u16string(fields[3]) : std::u16string();
    return true;
}

} // namespace Trelin::Services::CameraAlbum
