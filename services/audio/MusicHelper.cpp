/*
 * Gives scripts small stateless functions, with the awkward inputs settled here: a zero divisor
 * throws, an empty path counts as no file, and an over-long trace text is cut.
 */
#include "services/audio/MusicHelper.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/clock/Clock.h"
#include "platform/debug/DebugOutput.h"
#include "platform/fs/CePath.h"
#include "platform/fs/FileKind.h"
#include "platform/fs/FileOperations.h"
#include "platform/text/Format.h"

namespace Trelin::Services::AudioManager {

std::u16string MusicHelper::FormatTime(std::int32_t seconds)
{
    return platform::text::FormatString(u"%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

std::int32_t MusicHelper::Random(std::int32_t n)
{
    if (n <= 0)
        return 0;
    std::srand(platform::clock::TickCount());
    return std::rand() % n;
}

std::int32_t MusicHelper::IntDevide(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        throw std::domain_error("MusicHelper::IntDevide division by zero");
    // The true quotient, 2147483648, does not fit in 32 bits and the division would be undefined,
    // so the result saturates.
    if (a == INT32_MIN && b == -1)
        return INT32_MAX;
    return a / b;
}

std::int32_t MusicHelper::LogicAnd(std::int32_t fixedA, std::int32_t fixedB)
{
    // With 3.5 (0x00038000) and 1.5 (0x00018000) the AND is 0x00018000, and the mask leaves
    // 0x00010000, which is 1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(fixedA & fixedB) & 0xFFFF0000u);
}

bool MusicHelper::FileExists(std::u16string_view cePath)
{
    std::error_code ec;
    return !cePath.empty() && std::filesystem::exists(platform::fs::HostPath(cePath), ec);
}

void MusicHelper::DeleteFile(std::u16string_view cePath)
{
    if (cePath.empty())
        return;
    const std::string host = platform::fs::HostPath(cePath);
    // A directory or a missing path is left alone.
    if (platform::fs::IsRegularFile(host))
        platform::fs::DeleteFile(host);
}

void MusicHelper::RetailMsg(std::u16string_view text)
{
    std::u16string line = u"[MG] ";
    line += text;
    // The limit includes the five-character prefix, so 248 characters of text survive; the line
    // end is added afterwards and is never cut.
    if (line.size() > 253)
        line.resize(253);
    line += u"\r\n";
    platform::debug::Write(line);
}

} // namespace Trelin::Services::AudioManager
