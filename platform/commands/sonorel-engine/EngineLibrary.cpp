#include "EngineLibrary.h"

#include "EmbeddedArt.h"
#include "SongProbe.h"
#include "SongTags.h"

#include <sndfile.h>
#include <taglib/fileref.h>
#include <taglib/tfilestream.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/cedb/CeTable.h"
#include "platform/cedb/CeVolume.h"
#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FolderListing.h"
#include "platform/io/UniqueFd.h"
#include "platform/text/Utf.h"

namespace sonorel {

using namespace platform::cedb;

namespace {

constexpr char16_t kVolume[] = u"\\Application Data\\Qxv\\Sonorel_Eng\\Sonorel_Eng.vol";
constexpr std::uint16_t S = CEVT_LPWSTR, I = CEVT_I4;
constexpr std::uint32_t P(std::uint32_t n, std::uint16_t type) { return (n << 16) | type; }

SortOrder Order(std::uint32_t keyFlags, std::vector<SortProperty> props)
{
    SortOrder o;
    o.keyFlags = keyFlags;
    o.props = std::move(props);
    return o;
}

PropValue Text(std::uint32_t id, const std::u16string &text)
{
    PropValue v;
    v.propId = id;
    v.present = true;
    v.text = text.substr(0, CeVolume::kMaxTextUnits);
    return v;
}

PropValue Int(std::uint32_t id, std::int32_t value)
{
    PropValue v;
    v.propId = id;
    v.present = true;
    v.integer = value;
    return v;
}

// TagLib's own file stream over a descriptor the door checked (it takes the
// descriptor and closes it), named as the song so that its kind is told by its
// extension as for a path.
class TagStream : public TagLib::FileStream {
public:
    TagStream(int fd, std::string name) : TagLib::FileStream(fd, true), m_name(std::move(name)) {}
    TagLib::FileName name() const override { return m_name.c_str(); }

private:
    std::string m_name;
};

bool Playable(const std::filesystem::path &p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".wav" || ext == ".flac" || ext == ".ogg" || ext == ".mp3";
}

} // namespace

std::vector<Storage> FindStorages()
{
    std::vector<Storage> storages{{u"device", u"\\My Documents\\My Music"}};
    std::error_code ec;
    if (std::filesystem::is_directory(platform::fs::HostPath(u"\\Storage Card\\My Music"), ec))
        storages.push_back({u"Storage Card", u"\\Storage Card\\My Music"});
    return storages;
}

// Folders below a music folder that are listed; deeper ones are not.
constexpr int kMaxFolderDepth = 16;

// The files below a folder, listed through the door: a folder is entered only
// when it is a real one, and a file may be a link (its reader refuses one that
// leads out of the device root).
void ListFiles(const std::string &host, int depth, std::vector<std::filesystem::path> &files)
{
    platform::fs::FolderListing listing(host);
    for (std::string name; listing.Next(name);) {
        struct stat info;
        if (!listing.Look(name, info))
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (depth < kMaxFolderDepth)
                ListFiles(host + "/" + name, depth + 1, files);
        } else if (S_ISREG(info.st_mode) ||
                   (S_ISLNK(info.st_mode) && listing.Look(name, info, true) && S_ISREG(info.st_mode))) {
            files.push_back(host + "/" + name);
        }
    }
}

std::vector<Song> ScanFolder(const std::u16string &folder)
{
    std::vector<Song> songs;
    const std::string root = platform::fs::DeviceRoot();
    const std::filesystem::path host = platform::fs::HostPath(folder);
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    ListFiles(host.string(), 0, files);
    for (const std::filesystem::path &file : files) {
        if (!Playable(file))
            continue;
        // The device path: the host path below the root, with backslashes.
        std::string relative = file.string().substr(root.size());
        std::replace(relative.begin(), relative.end(), '/', '\\');
        Song song;
        song.path = platform::text::FromUtf8(relative);
        // One descriptor, checked once, for every reader of the song (the probe, the
        // tag reader, the decoder): none of them opens the path again, where another
        // file may stand by then.
        const platform::io::UniqueFd checked(platform::fs::OpenForReading(file.string(), kMaxSongBytes));
        // A file that does not look like its kind within a few bounded reads would
        // cost the tag reader a walk through all of it: it is left out.
        if (!checked || !WorthReading(checked.Get(), file.extension().string()))
            continue;
        {
            TagStream stream(platform::fs::ReopenChecked(checked.Get()), file.string());
            const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Fast);
            ReadTags(file, song);
            if (!file.isNull())
                song.art = KeepEmbeddedArt(file.file());
        }
        if (song.title.empty()) {
            // Tags TagLib does not see (a WAV file's INFO list) as the decoder reads them.
            SF_INFO info{};
            // The decoder closes the descriptor, also when it refuses the file.
            const int fd = platform::fs::ReopenChecked(checked.Get());
            if (SNDFILE *sound = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info, SF_TRUE)) {
                auto text = [sound](int which) {
                    const char *value = sf_get_string(sound, which);
                    return value ? platform::text::FromUtf8(value) : std::u16string();
                };
                song.title = text(SF_STR_TITLE);
                song.artist = text(SF_STR_ARTIST);
                song.album = text(SF_STR_ALBUM);
                song.genre = text(SF_STR_GENRE);
                const std::u16string track = text(SF_STR_TRACKNUMBER);
                for (char16_t c : track)
                    if (c >= u'0' && c <= u'9' && song.track < 100000)
                        song.track = song.track * 10 + (c - u'0');
                if (song.seconds == 0 && info.samplerate > 0)
                    song.seconds = static_cast<std::int32_t>(info.frames / info.samplerate);
                sf_close(sound);
            }
        }
        if (song.title.empty())
            song.title = platform::text::FromUtf8(file.stem().string());
        // Else a picture beside the song named after it, or "cover".
        for (const std::string &name : {file.stem().string() + ".jpg", std::string("cover.jpg")}) {
            const auto picture = file.parent_path() / name;
            if (song.art.empty() && std::filesystem::is_regular_file(picture, ec)) {
                std::string art = picture.string().substr(root.size());
                std::replace(art.begin(), art.end(), '/', '\\');
                song.art = platform::text::FromUtf8(art);
                break;
            }
        }
        songs.push_back(std::move(song));
    }
    std::sort(songs.begin(), songs.end(), [](const Song &a, const Song &b) { return a.path < b.path; });
    return songs;
}

bool WriteVolume(const std::vector<Storage> &storages, const std::vector<std::vector<Song>> &songs)
{
    // Removed only through real folders of the root: with a folder on the way a
    // link, the volume it leads to is not ours to delete, and none is made there.
    const platform::fs::FileRefusal removed = platform::fs::RemoveInDeviceRoot(platform::fs::HostPath(kVolume));
    if (removed != platform::fs::FileRefusal::None && removed != platform::fs::FileRefusal::Missing)
        return false;
    std::uint32_t error = 0;
    auto volume = CeVolume::Create(kVolume, error);
    return volume && WriteTables(*volume, storages, songs);
}

bool WriteTables(CeVolume &volume, const std::vector<Storage> &storages, const std::vector<std::vector<Song>> &songs)
{
    std::uint32_t error = 0;
    const std::vector<std::uint32_t> songProps = {P(0, S), P(1, S), P(2, S), P(3, S), P(4, S),
                                                  P(5, S), P(6, I), P(7, I), P(8, I), P(9, S)};
    const std::uint32_t path = P(0, S), album = P(1, S), artist = P(3, S), genre = P(4, S), composer = P(5, S);
    const std::vector<SortOrder> songOrders = {
        Order(CEDB_SORT_UNIQUE, {{path, 0}}), Order(0, {{artist, 0}}), Order(0, {{album, 0}}),
        Order(0, {{genre, 0}}), Order(0, {{composer, 0}}), Order(0, {{P(7, I), CEDB_SORT_DESCENDING}}),
        Order(0, {{artist, 0}, {album, 0}}), Order(0, {{genre, 0}, {artist, 0}}), Order(0, {{genre, 0}, {album, 0}}),
        Order(0, {{composer, 0}, {artist, 0}}), Order(0, {{composer, 0}, {album, 0}}),
        Order(0, {{genre, 0}, {artist, 0}, {album, 0}}), Order(0, {{P(6, I), CEDB_SORT_DESCENDING}})};
    volume.BeginWrites();
    // The shell's store makes the same now-playing list when it finds none, and it
    // may mount the volume between its creation and these writes: that list is
    // taken as the engine's own.
    const std::uint32_t nowPlaying =
        volume.CreateDatabase(u"nowplaying", {P(0, I), P(1, S), P(2, I), P(3, S), P(4, S), P(5, S), P(6, S)},
                              {Order(CEDB_SORT_UNIQUE, {{P(0, I), 0}})});
    bool ok = nowPlaying == ERROR_SUCCESS || nowPlaying == ERROR_ALREADY_EXISTS;
    ok = ok &&
         volume.CreateDatabase(u"user_playlist", {P(0, S), P(1, I), P(2, I), P(3, S)},
                               {Order(0, {{P(0, S), 0}}), Order(0, {{P(1, I), 0}, {P(0, S), 0}})}) == ERROR_SUCCESS;
    ok = ok && volume.CreateDatabase(u"user_playlist_title", {P(0, I), P(1, I), P(2, S), P(3, S)},
                                     {Order(CEDB_SORT_UNIQUE, {{P(0, I), 0}, {P(1, I), 0}})}) == ERROR_SUCCESS;
    ok = ok && volume.CreateDatabase(u"group_info", {P(0, S), P(1, I), P(2, S)},
                                     {Order(CEDB_SORT_UNIQUE, {{P(1, I), 0}, {P(2, S), 0}})}) == ERROR_SUCCESS;
    std::set<std::pair<int, std::u16string>> groups;
    for (std::size_t s = 0; ok && s < storages.size(); ++s) {
        ok = volume.CreateDatabase(storages[s].name, songProps, songOrders) == ERROR_SUCCESS;
        auto table = ok ? volume.OpenDatabase(storages[s].name, nullptr, error) : nullptr;
        for (const Song &song : songs[s]) {
            if (!table)
                break;
            // A song the volume refuses (a tag beyond its limits) is left out.
            table->WriteRecordProps(0, {Text(P(0, S), song.path), Text(P(1, S), song.album),
                                        Text(P(2, S), song.title), Text(P(3, S), song.artist),
                                        Text(P(4, S), song.genre), Text(P(5, S), song.composer), Int(P(6, I), 0),
                                        Int(P(7, I), 0), Int(P(8, I), song.track), Text(P(9, S), song.art)});
            for (auto [type, name] : {std::pair<int, const std::u16string *>{0, &song.album}, {1, &song.artist},
                                      {2, &song.genre}, {3, &song.composer}})
                if (!name->empty())
                    groups.emplace(type, name->substr(0, 500));
        }
    }
    if (ok) {
        auto table = volume.OpenDatabase(u"group_info", nullptr, error);
        for (const auto &[type, name] : groups)
            if (table)
                table->WriteRecordProps(0, {Text(P(0, S), u""), Int(P(1, I), type), Text(P(2, S), name)});
    }
    volume.EndWrites();
    return ok;
}

std::vector<std::u16string> ReadNowPlaying()
{
    std::vector<std::u16string> paths;
    std::uint32_t error = 0;
    auto volume = CeVolume::Mount(kVolume, error);
    if (!volume)
        return paths;
    const SortOrder byIndex = Order(CEDB_SORT_UNIQUE, {{P(0, I), 0}});
    auto table = volume->OpenDatabase(u"nowplaying", &byIndex, error);
    std::vector<PropValue> values;
    for (ObjectId oid = table ? table->Seek(Seek::First) : 0; oid; oid = table->Seek(Seek::Next)) {
        if (table->ReadRecordProps({P(1, S)}, values) && values[0].present)
            paths.push_back(values[0].text);
    }
    return paths;
}

} // namespace sonorel
