/*
 * Parses a texture container held in memory into a list of levels and maps its pixel formats to GL
 * upload parameters. Reading checks the magic, then walks the level records in order, each
 * followed by its data. Levels point into the caller's buffer, which must outlive them.
 */
#include "tavra/include/QtcFile.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

namespace tavra {

namespace {

uint32_t ReadU32(const unsigned char *p)
{
    // Low byte first, at any alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool QtcFile::HasMagic(const unsigned char *data, std::size_t size)
{
    return data && size >= 4 && ReadU32(data) == kMagic;
}

bool QtcFile::GetUpload(uint32_t format, Upload &out)
{
    // Compressed formats carry only the internal format; the other fields stay zero. An unknown
    // format leaves `out` unchanged.
    switch (format) {
    case RGBA8888: out = {false, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4}; return true;
    case RGB888: out = {false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3}; return true;
    case RGB565: out = {false, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}; return true;
    case ATCExplicitAlpha: out = {true, GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, 0, 0, 0}; return true;
    case ATCRGB: out = {true, GL_ATC_RGB_AMD, 0, 0, 0}; return true;
    default: return false;
    }
}

bool QtcFile::Read(const unsigned char *data, std::size_t size)
{
    m_levels.clear();
    m_declared = 0;
    if (!data) {
        m_error = Error::NoData;
        return false;
    }
    if (size < kHeaderSize) {
        // Data too short for a header counts as truncated only if its magic is right.
        m_error = HasMagic(data, size) ? Error::Truncated : Error::BadMagic;
        return false;
    }
    if (!HasMagic(data, size)) {
        m_error = Error::BadMagic;
        return false;
    }
    m_declared = ReadU32(data + 4);

    // The count is not trusted for a reservation: the bytes present bound the walk.
    std::size_t offset = kHeaderSize;
    for (uint32_t i = 0; i < m_declared; ++i) {
        // `offset` never passes `size`, so the subtraction cannot wrap. A failure here or below
        // keeps the levels already read.
        if (size - offset < kLevelHeaderSize) {
            m_error = Error::Truncated;
            return false;
        }
        const unsigned char *record = data + offset;
        // The word at byte 12 is skipped.
        Level level{ReadU32(record), ReadU32(record + 4), ReadU32(record + 8), ReadU32(record + 16), nullptr};
        if (level.width < 1 || level.width > kMaxSide || level.height < 1 || level.height > kMaxSide) {
            m_error = Error::BadSize;
            return false;
        }
        Upload upload;
        // Only asks whether the format is known; the parameters are dropped.
        if (!GetUpload(level.format, upload)) {
            m_error = Error::BadFormat;
            return false;
        }
        offset += kLevelHeaderSize;
        if (size - offset < level.dataSize) {
            m_error = Error::Truncated;
            return false;
        }
        level.data = data + offset;
        offset += level.dataSize;
        m_levels.push_back(level);
    }
    m_error = Error::None;
    return true;
}

} // namespace tavra
