#pragma once
// The music pages' persisted text settings under HKLM "Software\Qxv\Trelin\Music":
// eighteen rows, loaded once per process and written through on every change.
#include <array>
#include <string>
#include <string_view>

namespace Trelin::Services::AudioManager {

class MusicConfig {
public:
    enum Setting : int {
        CONFIG_GROUP = 0,
        CONFIG_NOWPLAYING_ORDER,
        CONFIG_NOWPLAYING_GROUP,
        CONFIG_NOWPLAYING_ARTIST,
        CONFIG_NOWPLAYING_ALBUM,
        CONFIG_NOWPLAYING_GENRE,
        CONFIG_NOWPLAYING_COMPOSER,
        CONFIG_NOWPLAYING_PLAYLIST,
        CONFIG_CURRENT_ARTIST,
        CONFIG_CURRENT_ALBUM,
        CONFIG_CURRENT_GENRE,
        CONFIG_CURRENT_COMPOSER,
        CONFIG_CURRENT_PLAYLIST,
        CONFIG_CURRENT_PLAYLIST_NAME,
        CONFIG_WHEEL_SKIP_VALUE,
        CONFIG_CURRENT_PLAYINDEX,
        CONFIG_CURRENT_SCROLLVALUE,
        CONFIG_ASSIGN_PLAYMEDIA_PATH,
        CONFIG_STRING_SETTINGS_MAX,
    };
    static constexpr char16_t kKey[] = u"Software\\Qxv\\Trelin\\Music";
    // A row holds 260 units with its terminator.
    static constexpr std::size_t kCapacity = 260;

    static MusicConfig &Instance();

    // Throws std::out_of_range naming the method for an index outside the table.
    std::u16string GetSetting(int index);
    void SetSetting(int index, std::u16string_view text);

    // Forgets what was loaded (tests: a new device root).
    void Unload() { m_loaded = false; }

private:
    MusicConfig() = default;
    void Load();
    static void Check(int index, const char *method);
    bool ReadRow(int index);

    bool m_loaded = false;
    std::array<std::u16string, CONFIG_STRING_SETTINGS_MAX> m_rows;
};

} // namespace Trelin::Services::AudioManager
