/*
 * Serves the music settings from an in-memory table backed by the registry. The first access fills
 * each row with its default and then with the stored text, if there is one; later reads come from
 * memory, except for the play path, which is read again each time. A change goes to memory first
 * and then to the registry.
 */
#include "services/audio/MusicConfig.h"

#include "services/common/ServiceRegistry.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry/RegistryApi.h"

namespace Trelin::Services::AudioManager {

namespace reg = platform::registry;

namespace {

struct Row {
    const char16_t *name;
    const char16_t *defaultText;
};

// The row order must follow MusicConfig::Setting, as the enum value is the index:
// CONFIG_WHEEL_SKIP_VALUE is 14 and finds "wheel_skip_value" with its default "10".
constexpr Row kRows[MusicConfig::CONFIG_STRING_SETTINGS_MAX] = {
    {u"group", u""},
    {u"nowplaying_order", u""},
    {u"nowplaying_group", u""},
    {u"nowplaying_artist", u""},
    {u"nowplaying_album", u""},
    {u"nowplaying_genre", u""},
    {u"nowplaying_composer", u""},
    {u"nowplaying_playlist", u""},
    {u"current_artist", u""},
    {u"current_album", u""},
    {u"current_genre", u""},
    {u"current_composer", u""},
    {u"current_playlist", u""},
    {u"current_playlist_name", u""},
    {u"wheel_skip_value", u"10"},
    {u"current_playindex", u""},
    {u"current_scrollvalue", u""},
    {u"assign_playmedia_path", u""},
};

} // namespace

MusicConfig &MusicConfig::Instance()
{
    return ServiceRegistry::Current().Get<MusicConfig>([] { return std::unique_ptr<MusicConfig>(new MusicConfig); });
}

void MusicConfig::Check(int index, const char *method)
{
    if (index < 0 || index >= CONFIG_STRING_SETTINGS_MAX)
        throw std::out_of_range(std::string("MusicConfig::") + method + " setting index out of range: " +
                                std::to_string(index));
}

// Replaces the row only when the value could be read; on false it keeps what it held, which is how
// Load's defaults survive a missing value.
bool MusicConfig::ReadRow(int index)
{
    reg::Key key;
    bool created = false;
    if (reg::CreateKey(reg::HKEY_LOCAL_MACHINE, kKey, key, &created) != reg::ERROR_SUCCESS)
        return false;
    std::vector<std::uint8_t> data(kCapacity * 2);
    std::uint32_t type = 0;
    auto size = static_cast<std::uint32_t>(data.size());
    const bool ok = reg::QueryValue(key, kRows[index].name, &type, data.data(), &size) == reg::ERROR_SUCCESS;
    reg::CloseKey(key);
    if (!ok)
        return false;
    // The size comes back in bytes, hence the halving; the text then ends at the first terminator,
    // which a stored string normally includes.
    std::u16string text(reinterpret_cast<const char16_t *>(data.data()), size / 2);
    const auto end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    m_rows[static_cast<std::size_t>(index)] = std::move(text);
    return true;
}

void MusicConfig::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    for (int i = 0; i < CONFIG_STRING_SETTINGS_MAX; ++i) {
        // The default goes in first because ReadRow leaves the row alone when it fails.
        m_rows[static_cast<std::size_t>(i)] = kRows[i].defaultText;
        ReadRow(i);
    }
}

std::u16string MusicConfig::GetSetting(int index)
{
    Check(index, "GetSetting");
    Load();
    // Another program may have asked for a path to play since.
    if (index == CONFIG_ASSIGN_PLAYMEDIA_PATH)
        ReadRow(index);
    return m_rows[static_cast<std::size_t>(index)];
}

void MusicConfig::SetSetting(int index, std::u16string_view text)
{
    Check(index, "SetSetting");
    Load();
    // The longest text accepted is 259 units, leaving room for the terminator; a longer one
    // changes neither memory nor registry.
    if (text.size() >= kCapacity)
        return;
    // Set before the key is opened, so the new text holds for this process even if the registry
    // cannot be written.
    m_rows[static_cast<std::size_t>(index)] = text;
    reg::Key key;
    if (reg::CreateKey(reg::HKEY_LOCAL_MACHINE, kKey, key) != reg::ERROR_SUCCESS)
        return;
    std::u16string terminated(text);
    // The terminator is part of the stored size: "10" is written as 6 bytes.
    terminated.push_back(u'\0');
    reg::SetValue(key, kRows[index].name, reg::REG_SZ, reinterpret_cast<const std::uint8_t *>(terminated.data()),
                  static_cast<std::uint32_t>(terminated.size() * 2));
    reg::CloseKey(key);
}

} // namespace Trelin::Services::AudioManager
