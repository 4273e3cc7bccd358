#pragma once
// The album program's media list as the shell reads it: UTF-16LE text, one item
// per line ("path:int:int:text"), byte-order marks and carriage returns ignored,
// ended by the first empty line. Fields are split as the C runtime's token scanner
// splits them (a run of ':' is one separator, leading ones are skipped). A line
// whose path does not fit 259 units is skipped with a trace; a line longer than
// 1,023 units continues as the next line; only the first 779 units of a line count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Trelin::Services::CameraAlbum {

struct MediaLine {
    std::u16string path;
    std::int32_t property0 = 0;
    std::int32_t property1 = 0;
    std::u16string property2;
};

class MediaListReader {
public:
    static constexpr std::size_t kLineUnits = 780;
    static constexpr std::size_t kMaxLine = 1023;
    static constexpr std::size_t kMaxText = 259;

    // Reads lines from the file's bytes until the first empty line or maxLines
    // accepted lines (a callback may refuse a line, which then does not count).
    template <class Accept>
    static void Read(const std::uint8_t *data, std::size_t size, Accept accept);

    static bool ParseLine(std::u16string_view line, MediaLine &item);
    // The lines of the text as the reader cuts them.
    static std::vector<std::u16string> Lines(const std::uint8_t *data, std::size_t size);
};

template <class Accept>
void MediaListReader::Read(const std::uint8_t *data, std::size_t size, Accept accept)
{
    for (const std::u16string &line : Lines(data, size)) {
        if (line.empty())
            return;
        MediaLine item;
        if (ParseLine(line, item) && !accept(item))
            return;
    }
}

} // namespace Trelin::Services::CameraAlbum
