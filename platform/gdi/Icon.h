#pragma once
// An icon as the shell library hands it out: a colour image and a mask (set where
// the icon is transparent), top row first. Read from ICO files: of the sizes a
// file holds, the one asked for is taken, else the nearest larger, else the largest.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

class Icon {
public:
    // ICO files larger than this are refused unread.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    // Refuses what is not a sound ICO file, with the reason in *error.
    static std::unique_ptr<Icon> FromIcoData(const std::uint8_t *data, std::size_t size, int wantedSize,
                                             std::string *error = nullptr);
    static std::unique_ptr<Icon> FromIcoFile(const std::string &hostPath, int wantedSize,
                                             std::string *error = nullptr);
    // Pixels 0xAARRGGBB, top row first; alpha below 0x80 counts as transparent.
    static std::unique_ptr<Icon> FromArgb(int width, int height, std::vector<std::uint32_t> pixels);

    int Width() const noexcept { return m_width; }
    int Height() const noexcept { return m_height; }
    // 0x00RRGGBB; black where transparent.
    std::uint32_t Colour(int x, int y) const noexcept { return m_colour[std::size_t(y) * m_width + x]; }
    bool Transparent(int x, int y) const noexcept { return m_mask[std::size_t(y) * m_width + x] != 0; }

private:
    Icon(int width, int height) : m_width(width), m_height(height), m_colour(std::size_t(width) * height), m_mask(m_colour.size()) {}

    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_colour;
    std::vector<std::uint8_t> m_mask;
};

using IconHandle = std::shared_ptr<const Icon>;

} // namespace platform::gdi
