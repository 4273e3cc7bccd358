/*
 * Holds the item's texts in a compile-time table and finds the row for a language by linear
 * search. The index that Select returns is meant to be kept and handed to Row later, so both must
 * use the same numbering. Nothing here changes at run time, so both can be called from different
 * threads without a lock.
 */
#include "today/TextTable.h"

#include <array>

namespace Trelin::Today {
namespace {

// The order matters only for row 0, which Row and Select both fall back on and which must
// therefore stay US English. kRows must equal the number of rows written here: one row too many
// does not compile, while one too few leaves a zeroed row at the end whose null text pointers Row
// would hand out. If a language were listed twice, the first row would win.
constexpr std::array<TextRow, TextTable::kRows> kTable = {{
    {0x0409, u"Tap here to launch Glidex™ 3D", u"Launching Glidex™ 3D...", u"Unable to start Glidex™ 3D, tap here to try again."}, // English (United States)
    {0x0403, u"Prem aquí per iniciar Glidex™ 3D", u"Iniciant Glidex™ 3D...", u"No s'ha pogut iniciar Glidex™ 3D. Premeu a prémer aquí per a tornar-ho a provar."}, // Catalan
    {0x0404, u"點選此處啟動 Glidex™ 3D", u"正在啟動 Glidex™ 3D...", u"無法啟動 Glidex™ 3D。請點選此處再試一次。"}, // Chinese (Taiwan)
    {0x0405, u"Klepnutím zde spustíte Glidex™ 3D", u"Spouští se Glidex™ 3D...", u"Nelze spustit Glidex™ 3D, klepněte zde, pro nový pokus."}, // Czech
    {0x0406, u"Tryk her for at starte Glidex™ 3D", u"Starter Glidex™ 3D...", u"Kan ikke starte Glidex™ 3D, tryk her for at forsøge igen."}, // Danish
    {0x0407, u"Tippen Sie hier, um Glidex™ 3D zu starten", u"Glidex™ 3D wird gestartet...", u"Glidex™ 3D kann nicht gestartet werden; tippen Sie hier, um es erneut zu versuchen."}, // German (Germany)
    {0x0408, u"Πιέστε εδώ για να εκτελέσετε το Glidex™ 3D", u"Εκτέλεση του Glidex™ 3D...", u"Αδύνατη η έναρξη του Glidex™ 3D, πιέστε εδώ για να προσπαθήσετε ξανά."}, // Greek
    {0x040A, u"Puntee aquí para iniciar Glidex™ 3D", u"Iniciando Glidex™ 3D...", u"No se puede iniciar Glidex™ 3D; puntee aquí para intentarlo de nuevo."}, // Spanish (Traditional)
    {0x040B, u"Käynnistä Glidex™ 3D tästä napauttamalla", u"Käynnistetään Glidex™ 3D...", u"Glidex™ 3D:tä ei voitu käynnistää. Napauta tätä yrittääksesi uudelleen."}, // Finnish
    {0x040C, u"Appuyez ici pour lancer Glidex™ 3D", u"Lancement de Glidex™ 3D...", u"Impossible de démarrer Glidex™ 3D, appuyez ici pour recommencer."}, // French (France)
    {0x040E, u"A Glidex™ 3D indításához koppintson ide", u"A Glidex™ 3D indítása...", u"A Glidex™ 3D nem indítható, az ismételt próbálkozáshoz koppintson ide."}, // Hungarian
    {0x0410, u"Toccare qui per eseguire Glidex™ 3D", u"Avvio Glidex™ 3D in corso...", u"Impossibile avviare Glidex™ 3D, toccare qui per riprovare."}, // Italian (Italy)
    {0x0411, u"ここをタップして Glidex™ 3D を起動", u"Glidex™ 3D を起動しています...", u"Glidex™ 3D を起動できません。ここをタップしてもう一度お試しください。"}, // Japanese
    {0x0412, u"Glidex™ 3D를 시작하려면 여기를 누르십시오", u"Glidex™ 3D 시작 중...", u"Glidex™ 3D를 시작할 수 없습니다. 다시 시도하려면 여기를 누르십시오."}, // Korean
    {0x0413, u"Tik hier om Glidex™ 3D te openen", u"Glidex™ 3D wordt gestart...", u"Kan Glidex™ 3D niet starten, tik hier om nogmaals te proberen."}, // Dutch (Netherlands)
    {0x0414, u"Bank her for å starte Glidex™ 3D", u"Starter Glidex™ 3D...", u"Kan ikke starte Glidex™ 3D. Bank her for å prøve på nytt."}, // Norwegian (bokmal)
    {0x0415, u"Wskazanie uruchamia Glidex™ 3D", u"Trwa uruchamianie Glidex™ 3D...", u"Nie można uruchomić Glidex™ 3D, stuknij tutaj, aby spróbować ponownie."}, // Polish
    {0x0416, u"Toque aqui para iniciar o Glidex™ 3D", u"Iniciando o Glidex™ 3D...", u"Não é possível iniciar o Glidex™ 3D, toque aqui para tentar novamente."}, // Portuguese (Brazil)
    {0x0418, u"Apăsaţi aici pentru a porni Glidex™ 3D", u"Se porneşte Glidex™ 3D...", u"Imposibil de pornit Glidex™ 3D, apăsaţi aici pentru a încerca din nou."}, // Romanian
    {0x0419, u"Нажмите здесь, чтобы запустить Glidex™ 3D", u"Запуск Glidex™ 3D...", u"Не удается запустить Glidex™ 3D, нажмите здесь, чтобы повторить попытку."}, // Russian
    {0x041B, u"Klepnutím sem spustite Glidex™ 3D", u"Spúšťa sa Glidex™ 3D...", u"Glidex™ 3D nemožno spustiť, klepnutím sem to skúste znova."}, // Slovak
    {0x041D, u"Tryck här om du vill starta Glidex™ 3D", u"Startar Glidex™ 3D...", u"Det går inte att starta Glidex™ 3D. Tryck här om du vill försöka igen."}, // Swedish
    {0x041F, u"Glidex™ 3D'yi başlatmak için burayı tıklatın", u"Glidex™ 3D başlatılıyor...", u"Glidex™ 3D başlatılamıyor, tekrar denemek için burayı tıklatın."}, // Turkish
    {0x0804, u"轻击此处启动 Glidex™ 3D", u"正在启动 Glidex™ 3D...", u"无法启动 Glidex™ 3D，轻击此处重试。"}, // Chinese (PRC)
    {0x0809, u"Tap here to launch Glidex™ 3D", u"Launching Glidex™ 3D...", u"Unable to start Glidex™ 3D, tap here to try again."}, // English (British)
    {0x0816, u"Toque aqui para abrir o Glidex™ 3D", u"A abrir o Glidex™ 3D...", u"Não foi possível iniciar o Glidex™ 3D, toque aqui para tentar novamente."}, // Portuguese (Portugal)
    {0x0C0A, u"Puntee aquí para iniciar Glidex™ 3D", u"Iniciando Glidex™ 3D...", u"No se puede iniciar Glidex™ 3D; puntee aquí para intentarlo de nuevo."}, // Spanish (Modern)
}};

} // namespace

const TextRow &TextTable::Row(size_t index)
{
    // An index past the end gives the US English row instead of reading beyond the table: with 27
    // rows, 26 is the last valid index and 27 gives row 0.
    return kTable[index < kTable.size() ? index : 0];
}

size_t TextTable::Select(uint16_t language)
{
    // The mask keeps the low ten bits, the primary language. For 0x0C0C (French, Canada) the
    // candidates are 0x0C0C, 0x000C and 0x0409; the first two match nothing, so the result is row
    // 0 in English and not the French row 0x040C. For 0x0407 the first candidate already matches,
    // at row 5.
    const uint16_t candidates[] = {language, uint16_t(language & 0x3FF), 0x0409};
    for (const uint16_t candidate : candidates) {
        for (size_t row = 0; row < kTable.size(); ++row) {
            if (kTable[row].language == candidate)
                return row;
        }
    }
    // As long as the table has its US English row the last candidate is found, so this is reached
    // only if that row is taken out.
    return 0;
}

} // namespace Trelin::Today
