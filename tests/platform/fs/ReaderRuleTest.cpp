// Every reader of the tree, held to the one reader rule: whatever stands at a
// file's place in the device root (a link out of the root, a folder linked out, a
// FIFO, another file put there after the check), a reader reads the file it checked
// or nothing, never what lies outside, and never waits. A library loader is such a
// reader (nothing outside loaded), and so is a program's start (nothing outside
// started); removers, renamers and folder makers are held to the same places
// (nothing outside changed, made writable included), and so are the registry's
// write lock, stores written with their side files, and folder listings.
#include "EngineLibrary.h"
#include "platform/fs/CePath.h"
#include "platform/fs/FileAttributes.h"
#include "platform/fs/File.h"
#include "platform/fs/FileKind.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/HostFile.h"
#include "platform/fs/ReplacementFile.h"
#include "platform/gdi/PrivateFonts.h"
#include "platform/imagingkit/VideoFile.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/process/Module.h"
#include "platform/process/Program.h"
#include "platform/registry/WriteLock.h"
#include "platform/shell/PicturePicker.h"
#include "platform/sound/SoundFile.h"
#include "platform/sound/SoundSettings.h"
#include "platform/sql/PrivateStore.h"
#include "platform/sql/Sqlite16.h"
#include "platform/text/Utf.h"
#include "services/audio/MusicHelper.h"
#include "services/audio/store/LibraryWriter.h"
#include "tests/support/FifoRelease.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// Named: the folder's tests are compiled as one unit.
namespace readerrule {
namespace {

namespace stdfs = std::filesystem;
namespace fs = platform::fs;
using testsupport::TempDeviceRoot;

// What a file says it is: each kind of file carries one of these labels in its own
// way (its bytes, a font's family, a store's row, a song's title).
constexpr const char *kInside = "inside";
constexpr const char *kOutside = "outside";

std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- Files of each kind, carrying a label ---------------------------------------

void MakeText(const std::string &path, const std::string &label)
{
    std::ofstream(path, std::ios::binary) << label;
}

const char *FontSource(const std::string &label)
{
    return label == kInside ? "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
                            : "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
}

const char16_t *FontFamily(const std::string &label)
{
    return label == kInside ? u"DejaVu Sans Mono" : u"DejaVu Serif";
}

void MakeFont(const std::string &path, const std::string &label)
{
    stdfs::copy_file(FontSource(label), path);
}

void MakeStore(const std::string &path, const std::string &label)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "create table t(v text); insert into t values('" + label + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A short mono WAV whose ID3v2 tag gives the label as its title.
void MakeSong(const std::string &path, const std::string &label)
{
    auto le32 = [](std::size_t n) {
        return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    };
    auto be32 = [](std::size_t n) {
        return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    };
    const std::string text = std::string(1, '\0') + label;
    const std::string frame = "TIT2" + be32(text.size()) + std::string(2, '\0') + text;
    const std::size_t n = frame.size();
    const std::string tag =
        std::string("ID3\x03\0\0", 6) +
        std::string{char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)} + frame;
    std::string id3 = "id3 " + le32(tag.size()) + tag;
    if (tag.size() % 2)
        id3 += '\0';
    const std::string samples(16000, '\0');
    const std::string format = "fmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(16000) +
                               std::string("\x02\x00\x10\x00", 4);
    const std::string body = "WAVE" + format + id3 + "data" + le32(samples.size()) + samples;
    std::ofstream(path, std::ios::binary) << "RIFF" << le32(body.size()) << body;
}

// A library or program of the device: two copies of one small file, made once for
// the test program and kept while it runs (a loaded library stays known to the
// loader by its file, so a place's copy is a second name of one of these).
struct FileCopies {
    std::string folder;
    std::map<std::string, std::string> paths;
    FileCopies(const std::string &source, const std::string &extension)
    {
        folder = (stdfs::temp_directory_path() / "trelin-copies-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            folder.clear();
            return;
        }
        for (const char *label : {kInside, kOutside}) {
            paths[label] = folder + "/" + label + extension;
            stdfs::copy_file(source, paths[label]);
        }
    }
    ~FileCopies()
    {
        std::error_code ignored;
        if (!folder.empty())
            stdfs::remove_all(folder, ignored);
    }
    const std::string &Copy(const std::string &label) const
    {
        static const std::string none;
        const auto found = paths.find(label);
        return found == paths.end() ? none : found->second;
    }
};

const std::string &LibraryCopy(const std::string &label)
{
    static const FileCopies copies(TRELIN_DESKTOP_LIBRARY, ".so");
    return copies.Copy(label);
}

// A program that stays a moment (its first argument, in seconds).
const std::string &ProgramCopy(const std::string &label)
{
    static const FileCopies copies("/bin/sleep", "");
    return copies.Copy(label);
}

void MakeLibrary(const std::string &path, const std::string &label)
{
    stdfs::create_hard_link(LibraryCopy(label), path);
}

// Which copy the loaded library is, "" when neither.
std::string LibraryLabel(void *handle)
{
    for (const char *label : {kInside, kOutside}) {
        void *loaded = ::dlopen(LibraryCopy(label).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (loaded)
            ::dlclose(loaded);
        if (loaded && loaded == handle)
            return label;
    }
    return "";
}

void MakeProgram(const std::string &path, const std::string &label)
{
    stdfs::create_hard_link(ProgramCopy(label), path);
}

// Which copy the running program `pid` is, "" when neither.
std::string ProgramLabel(int pid)
{
    struct stat running {};
    if (::stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &running) != 0)
        return "";
    for (const char *label : {kInside, kOutside}) {
        struct stat copy {};
        if (::stat(ProgramCopy(label).c_str(), &copy) == 0 && copy.st_ino == running.st_ino &&
            copy.st_dev == running.st_dev)
            return label;
    }
    return "";
}

// --- The readers ----------------------------------------------------------------

enum class Kind { Text, Font, Store, Song, Library, Program };

struct Reader {
    const char *what;
    Kind kind;
    // Where the file goes below the root (a font of the device lies in its fonts folder).
    const char *folder;
    // What it read of the file at `host` (also `ce`, the device's name for it): its
    // label, or "" when it refused.
    std::function<std::string(const std::string &host, const std::u16string &ce)> read;
};

std::string ReadDescriptor(int fd)
{
    std::string bytes;
    if (fd < 0)
        return bytes;
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0)
        bytes.assign(buffer, std::size_t(got));
    ::close(fd);
    return bytes;
}

std::string StoreLabel(sqlite3 *db)
{
    std::string label;
    sqlite3_stmt *statement = nullptr;
    if (db && sqlite3_prepare_v2(db, "select v from t", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        label = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return label;
}

std::string FamilyLabel(bool (*find)(std::u16string_view, bool, bool, platform::gdi::PrivateFace &),
                        const std::string &host)
{
    for (const char *label : {kInside, kOutside}) {
        platform::gdi::PrivateFace face;
        if (find(FontFamily(label), false, false, face) && face.file == host)
            return label;
    }
    return "";
}

const Reader kReaders[] = {
    {"OpenFile", Kind::Text, "Data",
     [](auto &host, auto &) {
         return ReadDescriptor(fs::OpenFile(host, fs::OpenOptions{}));
     }},
    {"OpenForReading", Kind::Text, "Data",
     [](auto &host, auto &) {
         return ReadDescriptor(fs::OpenForReading(host, 1024));
     }},
    {"ReadWholeFile", Kind::Text, "Data",
     [](auto &host, auto &) {
         std::string bytes;
         fs::ReadWholeFile(host, 1024, bytes);
         return bytes;
     }},
    {"ReadFileStart", Kind::Text, "Data",
     [](auto &host, auto &) {
         std::string bytes;
         fs::ReadFileStart(host, 1024, bytes);
         return bytes;
     }},
    {"File::ReadAll", Kind::Text, "Data",
     [](auto &host, auto &) {
         std::string bytes;
         fs::File::ReadAll(host, bytes);
         return bytes;
     }},
    {"File::Open", Kind::Text, "Data",
     [](auto &, auto &ce) {
         fs::File file;
         std::string bytes(64, '\0');
         const int read = file.Open(ce, fs::File::Mode::Read) ? file.Read(bytes.data(), int(bytes.size())) : 0;
         bytes.resize(std::size_t(std::max(read, 0)));
         return bytes;
     }},
    {"a sound file", Kind::Text, "Rings",
     [](auto &, auto &ce) {
         return ReadDescriptor(platform::sound::OpenSoundFile(ce));
     }},
    {"a video file", Kind::Text, "Videos",
     [](auto &, auto &ce) {
         platform::imagingkit::VideoFile video;
         std::string why;
         return platform::imagingkit::OpenVideoFile(ce, video, why) ? ReadDescriptor(video.fd.Release()) : "";
     }},
    {"a font a page adds", Kind::Font, "Data",
     [](auto &host, auto &) {
         const bool added = platform::gdi::AddFontResource(host) > 0;
         const std::string label = added ? FamilyLabel(platform::gdi::FindPrivateFace, host) : "";
         while (platform::gdi::RemoveFontResource(host)) {
         }
         return label;
     }},
    {"the device's fonts", Kind::Font, "Windows/Fonts",
     [](auto &host, auto &) {
         return FamilyLabel(platform::gdi::FindDeviceFace, host);
     }},
    {"a store read only", Kind::Store, "Data",
     [](auto &host, auto &) {
         platform::sql::StoreOptions options;
         options.create = false;
         options.readOnly = true;
         return StoreLabel(platform::sql::OpenPrivateStore(host, options).db);
     }},
    {"a store read only by its device path", Kind::Store, "Data",
     [](auto &, auto &ce) {
         platform::sql::Database *db = nullptr;
         platform::sql::Open16(ce, &db, platform::sql::OpenMode::ReadOnly);
         return StoreLabel(reinterpret_cast<sqlite3 *>(db));
     }},
    {"the music library's tags", Kind::Song, "Data",
     [](auto &, auto &ce) {
         const std::u16string folder = ce.substr(0, ce.rfind(u'\\'));
         for (const sonorel::Song &song : sonorel::ScanFolder(folder))
             for (const char *label : {kInside, kOutside})
                 if (song.title == platform::text::FromUtf8(label))
                     return std::string(label);
         return std::string();
     }},
    // Loaders: a library of the device loaded by its name is read as the file it
    // checked, and nothing outside the root is loaded.
    {"a library loaded by its name", Kind::Library, "Windows",
     [](auto &, auto &) {
         const auto library = platform::process::Module::Load(u"Song");
         return library ? LibraryLabel(library->Handle()) : std::string();
     }},
    // A program of the device started by its name is started from the file it
    // checked, and nothing outside the root is started.
    {"a program started by its name", Kind::Program, "Windows",
     [](auto &, auto &) {
         namespace process = platform::process;
         const process::StartResult started = process::StartProgram(u"\\Windows\\Song.exe", u"0.2");
         if (!started)
             return std::string();
         const std::string label = ProgramLabel(started.pid);
         process::WaitForProgram(started.pid, process::kWaitForever, nullptr);
         return label;
     }},
};

void Make(Kind kind, const std::string &path, const std::string &label)
{
    stdfs::create_directories(stdfs::path(path).parent_path());
    switch (kind) {
    case Kind::Text: MakeText(path, label); break;
    case Kind::Font: MakeFont(path, label); break;
    case Kind::Store: MakeStore(path, label); break;
    case Kind::Song: MakeSong(path, label); break;
    case Kind::Library: MakeLibrary(path, label); break;
    case Kind::Program: MakeProgram(path, label); break;
    }
}

const char *Extension(Kind kind)
{
    switch (kind) {
    case Kind::Font: return ".ttf";
    case Kind::Store: return ".db";
    case Kind::Song: return ".wav";
    case Kind::Library: return ".so";
    case Kind::Program: return ".exe";
    case Kind::Text: break;
    }
    return ".txt";
}

// The file's name at its place (a library's name is the loader's, "Song").
std::string Name(Kind kind)
{
    return std::string(kind == Kind::Library ? "libSong" : "Song") + Extension(kind);
}

// --- Swapping a file once it has been checked -----------------------------------

// The path whose first checked open puts `from` in its place.
struct Swap {
    std::mutex lock;
    std::string target, from;
    bool done = false;
};

Swap &TheSwap()
{
    static Swap swap;
    return swap;
}

void SwapAfterCheck(const std::string &hostPath)
{
    Swap &swap = TheSwap();
    std::lock_guard guard(swap.lock);
    if (swap.done || hostPath != swap.target)
        return;
    swap.done = true;
    ::rename(swap.from.c_str(), swap.target.c_str());
}

// --- The places ------------------------------------------------------------------

struct Place {
    const char *what;
    // Makes what stands at the reader's file (`at`, below `root`); `outside` is a
    // folder beside the root holding a file of the kind labelled kOutside, named as
    // `at` is.
    std::function<void(Kind kind, const std::string &root, const std::string &at, const std::string &outside)> make;
    const char *read; // what a reader reads there
};

const Place kPlaces[] = {
    {"a file", [](Kind kind, auto &, auto &at, auto &) { Make(kind, at, kInside); }, kInside},
    {"a link that stays inside the root",
     [](Kind kind, auto &root, auto &at, auto &) {
         const std::string real = root + "/Aside/real" + Extension(kind);
         Make(kind, real, kInside);
         stdfs::create_directories(stdfs::path(at).parent_path());
         stdfs::create_symlink(real, at);
     },
     kInside},
    {"a link out of the root",
     [](Kind, auto &, auto &at, auto &outside) {
         stdfs::create_directories(stdfs::path(at).parent_path());
         stdfs::create_symlink(outside + "/" + stdfs::path(at).filename().string(), at);
     },
     ""},
    {"a folder that links out of the root",
     [](Kind, auto &, auto &at, auto &outside) {
         const stdfs::path folder = stdfs::path(at).parent_path();
         stdfs::create_directories(folder.parent_path());
         stdfs::create_directory_symlink(outside, folder);
     },
     ""},
    {"a FIFO",
     [](Kind, auto &, auto &at, auto &) {
         stdfs::create_directories(stdfs::path(at).parent_path());
         ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
     },
     ""},
    {"a link out put in its place after the check",
     [](Kind kind, auto &root, auto &at, auto &outside) {
         Make(kind, at, kInside);
         const std::string link = root + "/Aside/swapped" + Extension(kind);
         stdfs::create_directories(stdfs::path(link).parent_path());
         stdfs::create_symlink(outside + "/" + stdfs::path(at).filename().string(), link);
         Swap &swap = TheSwap();
         std::lock_guard guard(swap.lock);
         swap.target = at;
         swap.from = link;
         swap.done = false;
         fs::SetCheckedFileHook(SwapAfterCheck);
     },
     kInside},
};

TEST(ReaderRule, EveryReaderReadsOnlyTheFileItCheckedInsideTheRootAndNeverWaits)
{
    ASSERT_TRUE(stdfs::exists(FontSource(kInside)) && stdfs::exists(FontSource(kOutside)))
        << "fonts-dejavu-core is needed";
    for (const Reader &reader : kReaders) {
        for (const Place &place : kPlaces) {
            SCOPED_TRACE(std::string(reader.what) + " of " + place.what);
            // A root of its own each time: the device's fonts are read once for each root.
            const TempDeviceRoot root;
            const std::string outside = root.Beside("outside");
            const std::string name = Name(reader.kind);
            const std::string at = root.HostPath(std::string(reader.folder) + "/" + name);
            Make(reader.kind, outside + "/" + name, kOutside);
            const struct stat before = [&] {
                struct stat info {};
                ::stat((outside + "/" + name).c_str(), &info);
                return info;
            }();
            place.make(reader.kind, root.Path(), at, outside);
            const std::u16string ce = TempDeviceRoot::DevicePath(std::string(reader.folder) + "/" + name);

            std::string read;
            const bool inTime = testsupport::ReturnsWithoutWaitingOn(
                at, [&] { return reader.read(at, ce); }, read, 10);
            fs::SetCheckedFileHook(nullptr);
            EXPECT_TRUE(inTime) << "the reader waited on a FIFO";
            EXPECT_EQ(read, place.read);
            if (std::string(place.what).find("after the check") != std::string::npos) {
                EXPECT_TRUE(TheSwap().done) << "the reader checked no file at its place";
            }
            // Nothing outside was read, nor changed.
            struct stat after {};
            ASSERT_EQ(::stat((outside + "/" + name).c_str(), &after), 0);
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        }
    }
}

// A path that is not below the device root (the host's own fonts, a command's
// argument) is not the root's to judge: it is read, links and all.
TEST(ReaderRule, APathOutsideTheDeviceRootIsNotTheRootsToJudge)
{
    const TempDeviceRoot root;
    const std::string beside = root.Beside("elsewhere");
    stdfs::create_directories(beside);
    MakeText(beside + "/private.txt", kOutside);
    stdfs::create_symlink(beside + "/private.txt", beside + "/link.txt");
    EXPECT_EQ(ReadDescriptor(fs::OpenForReading(beside + "/link.txt", 1024)), kOutside);

    stdfs::create_directories(root.HostPath("Data"));
    stdfs::create_symlink(beside + "/private.txt", root.HostPath("Data/out.txt"));
    fs::FileRefusal why = fs::FileRefusal::None;
    EXPECT_EQ(fs::OpenForReading(root.HostPath("Data/out.txt"), 1024, &why), -1);
    EXPECT_EQ(why, fs::FileRefusal::Outside);
    EXPECT_EQ(Contents(beside + "/private.txt"), kOutside);
}

// --- Removers, renamers and folder makers ------------------------------------------
// Held to the same places as the readers: whatever stands at the place (or at its
// folder's, swapped in once the door has reached the folder), nothing outside the
// root is removed, moved or made, and nothing waits.

// What a changer acts on at its place: a file, an empty folder, a name to make,
// or a read-only file to make writable.
enum class Target { File, Folder, Nothing, ReadOnlyFile };

struct Changer {
    const char *what;
    Target target;
    std::function<void(const std::string &host, const std::u16string &ce)> change;
};

namespace audio = Trelin::Services::AudioManager;

const Changer kChangers[] = {
    {"DeleteFile", Target::File,
     [](auto &host, auto &) {
         fs::DeleteFile(host);
     }},
    {"RemoveInDeviceRoot", Target::File,
     [](auto &host, auto &) {
         fs::RemoveInDeviceRoot(host);
     }},
    {"MoveFile", Target::File,
     [](auto &host, auto &) {
         fs::MoveFile(host, host + ".moved");
     }},
    {"a script's MusicHelper.DeleteFile", Target::File,
     [](auto &, auto &ce) {
         audio::MusicHelper::DeleteFile(ce);
     }},
    {"the music library's writer, which starts afresh", Target::File,
     [](auto &, auto &ce) {
         audio::amdb::LibraryWriter::Create(ce);
     }},
    {"RemoveFolder", Target::Folder,
     [](auto &host, auto &) {
         fs::RemoveFolder(host);
     }},
    {"CreateFolder", Target::Nothing,
     [](auto &, auto &ce) {
         fs::CreateFolder(ce);
     }},
    {"MakeFoldersInDeviceRoot", Target::Nothing,
     [](auto &host, auto &) {
         fs::MakeFoldersInDeviceRoot(host);
     }},
    // The lock writes its file (its generation and its announcement).
    {"the registry's write lock", Target::File,
     [](auto &host, auto &) {
         const auto lock = platform::registry::WriteLock::Open(host);
         const platform::registry::WriteLockScope held(lock.get());
         if (lock) {
             lock->BeginWrite();
             lock->EndWrite();
             lock->Announce();
         }
     }},
    // The forecast cache's removal of a store that does not open, and a file made
    // writable before it is deleted (FileOperation.DelFile).
    {"RemoveFile", Target::File,
     [](auto &, auto &ce) {
         fs::RemoveFile(ce);
     }},
    {"SetFileAttributes", Target::ReadOnlyFile,
     [](auto &, auto &ce) {
         fs::SetFileAttributes(ce, fs::FILE_ATTRIBUTE_NORMAL);
     }},
};

// Puts what the changer acts on at `at` (labelled so, when a file).
void Put(Target target, const std::string &at, const std::string &label)
{
    stdfs::create_directories(stdfs::path(at).parent_path());
    if (target == Target::File || target == Target::ReadOnlyFile)
        MakeText(at, label);
    else if (target == Target::Folder)
        stdfs::create_directory(at);
    if (target == Target::ReadOnlyFile)
        ::chmod(at.c_str(), 0444);
}

// Whether the changer did its work at `at`: the file gone from its place (removed,
// moved, or another made there), the folder removed, the folder made, or the file
// made writable.
bool Changed(Target target, const std::string &at)
{
    std::error_code error;
    const stdfs::file_status status = stdfs::symlink_status(at, error);
    switch (target) {
    case Target::File: return !stdfs::is_regular_file(status) || Contents(at) != kInside;
    case Target::Folder: return !stdfs::exists(status);
    case Target::Nothing: return stdfs::is_directory(status);
    case Target::ReadOnlyFile: {
        struct stat info {};
        return ::lstat(at.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR);
    }
    }
    return false;
}

// Everything below a folder: each path with its kind, size and time written.
std::map<std::string, std::string> Snapshot(const std::string &folder)
{
    std::map<std::string, std::string> seen;
    std::error_code error;
    for (auto it = stdfs::recursive_directory_iterator(folder, error); !error && it != stdfs::end(it);
         it.increment(error)) {
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        seen[it->path().string()] = std::to_string(info.st_mode) + "/" + std::to_string(info.st_size) + "/" +
                                    std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    }
    return seen;
}

// The folder whose reaching by the door puts a link out in its place (the real
// one moved aside).
struct FolderSwap {
    std::mutex lock;
    std::string target, outside;
    bool done = false;
};

FolderSwap &TheFolderSwap()
{
    static FolderSwap swap;
    return swap;
}

void SwapFolderAfterCheck(const std::string &hostPath)
{
    FolderSwap &swap = TheFolderSwap();
    std::lock_guard guard(swap.lock);
    if (swap.done || hostPath != swap.target)
        return;
    swap.done = true;
    ::rename(swap.target.c_str(), (swap.target + ".real").c_str());
    ::symlink(swap.outside.c_str(), swap.target.c_str());
}

struct ChangePlace {
    const char *what;
    // Makes what stands at the changer's place `at`; `outside` is a folder beside
    // the root holding what the changer acts on, labelled kOutside, named as `at` is.
    std::function<void(Target target, const std::string &at, const std::string &outside)> make;
    bool changed; // whether the changer does its work at `at`
};

const ChangePlace kChangePlaces[] = {
    {"the real thing", [](Target target, auto &at, auto &) { Put(target, at, kInside); }, true},
    {"a link out of the root",
     [](Target, auto &at, auto &outside) {
         stdfs::create_directories(stdfs::path(at).parent_path());
         stdfs::create_symlink(outside + "/" + stdfs::path(at).filename().string(), at);
     },
     false},
    {"a folder that links out of the root",
     [](Target, auto &at, auto &outside) {
         const stdfs::path folder = stdfs::path(at).parent_path();
         stdfs::create_directories(folder.parent_path());
         stdfs::create_directory_symlink(outside, folder);
     },
     false},
    {"a FIFO",
     [](Target, auto &at, auto &) {
         stdfs::create_directories(stdfs::path(at).parent_path());
         ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
     },
     false},
    {"a folder linked out put in its folder's place once the door reached it",
     [](Target target, auto &at, auto &outside) {
         Put(target, at, kInside);
         FolderSwap &swap = TheFolderSwap();
         std::lock_guard guard(swap.lock);
         swap.target = stdfs::path(at).parent_path().string();
         swap.outside = outside;
         swap.done = false;
         fs::SetCheckedFileHook(SwapFolderAfterCheck);
     },
     false},
};

TEST(ReaderRule, EveryRemoverRenamerAndFolderMakerChangesNothingOutsideTheRootAndNeverWaits)
{
    for (const Changer &changer : kChangers) {
        for (const ChangePlace &place : kChangePlaces) {
            SCOPED_TRACE(std::string(changer.what) + " at " + place.what);
            const TempDeviceRoot root;
            const std::string outside = root.Beside("outside");
            const bool file = changer.target == Target::File || changer.target == Target::ReadOnlyFile;
            const std::string name = file ? "Song.txt" : "Song";
            const std::string at = root.HostPath("Data/" + name);
            stdfs::create_directories(outside);
            Put(changer.target, outside + "/" + name, kOutside);
            const auto before = Snapshot(outside);
            place.make(changer.target, at, outside);

            bool done = false;
            const bool inTime = testsupport::ReturnsWithoutWaitingOn(
                at,
                [&] {
                    changer.change(at, TempDeviceRoot::DevicePath("Data/" + name));
                    return true;
                },
                done, 10);
            fs::SetCheckedFileHook(nullptr);
            EXPECT_TRUE(inTime) << "the changer waited on a FIFO";
            EXPECT_EQ(Snapshot(outside), before) << "something outside the root changed";
            if (place.changed) {
                EXPECT_TRUE(Changed(changer.target, at));
            }
            if (std::string(place.what).find("once the door reached it") != std::string::npos) {
                EXPECT_TRUE(TheFolderSwap().done) << "the changer reached no folder through the door";
            }
        }
    }
}

// --- Stores written, with their side files ---------------------------------------
// A store written makes and removes its journal (rollback) or its write-ahead log
// beside it, and its shared index in the host's shared memory folder. Whatever
// stands at the store's place, at its side files' places, or at its folder's once
// the store is open, nothing outside the root is made, written or removed, and
// nothing waits.

constexpr const char *kSideFiles[] = {"-journal", "-wal", "-shm"};

struct StoreWriter {
    const char *what;
    bool writeAhead;
    bool announce = false; // touches the write-ahead log for the store's watchers
};

const StoreWriter kStoreWriters[] = {
    {"a store written with a rollback journal", false},
    {"a store written in the write-ahead format", true},
    {"a store written and its change announced to its watchers", true, true},
};

// Opens the store, reads it, lets `meanwhile` change its place, and writes a row;
// whether the row was written.
bool WriteStore(const StoreWriter &writer, const std::string &host, const std::function<void()> &meanwhile)
{
    platform::sql::StoreOptions options;
    options.create = false;
    options.writeAhead = writer.writeAhead;
    sqlite3 *db = platform::sql::OpenPrivateStore(host, options).db;
    if (!db)
        return false;
    const bool read = sqlite3_exec(db, "select count(*) from t", nullptr, nullptr, nullptr) == SQLITE_OK;
    meanwhile();
    const bool written =
        read && sqlite3_exec(db, "insert into t values('written')", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (writer.announce)
        platform::pim::ChangeWatch::Announce(host);
    return written;
}

enum class Written { Yes, No, Either };

struct StorePlace {
    const char *what;
    // Makes what stands at the store's place `at`; `outside` is a folder beside the
    // root holding a store labelled kOutside, named as `at` is. What it returns runs
    // once the store is open.
    std::function<std::function<void()>(const std::string &at, const std::string &outside)> make;
    Written written;
};

std::function<void()> Nothing()
{
    return [] {
    };
}

const StorePlace kStorePlaces[] = {
    {"the real store",
     [](auto &at, auto &) {
         Make(Kind::Store, at, kInside);
         return Nothing();
     },
     Written::Yes},
    {"a link out of the root",
     [](auto &at, auto &outside) {
         stdfs::create_directories(stdfs::path(at).parent_path());
         stdfs::create_symlink(outside + "/" + stdfs::path(at).filename().string(), at);
         return Nothing();
     },
     Written::No},
    {"a folder that links out of the root",
     [](auto &at, auto &outside) {
         const stdfs::path folder = stdfs::path(at).parent_path();
         stdfs::create_directories(folder.parent_path());
         stdfs::create_directory_symlink(outside, folder);
         return Nothing();
     },
     Written::No},
    {"a FIFO",
     [](auto &at, auto &) {
         stdfs::create_directories(stdfs::path(at).parent_path());
         EXPECT_EQ(::mkfifo(at.c_str(), 0600), 0);
         return Nothing();
     },
     Written::No},
    {"side files that link out of the root, to files there",
     [](auto &at, auto &outside) {
         Make(Kind::Store, at, kInside);
         for (const char *side : kSideFiles) {
             const std::string target = outside + "/" + stdfs::path(at).filename().string() + side;
             MakeText(target, kOutside);
             stdfs::create_symlink(target, at + side);
         }
         return Nothing();
     },
     Written::Either},
    {"side files that are FIFOs",
     [](auto &at, auto &) {
         Make(Kind::Store, at, kInside);
         for (const char *side : kSideFiles)
             EXPECT_EQ(::mkfifo((at + side).c_str(), 0600), 0);
         return Nothing();
     },
     Written::Either},
    // The shared index is kept outside the device root: whatever stands at its
    // place there is left as it is, and the store is written.
    {"its shared index a link out of the root",
     [](auto &at, auto &outside) {
         Make(Kind::Store, at, kInside);
         const std::string target = outside + "/" + stdfs::path(at).filename().string() + "-shm";
         MakeText(target, kOutside);
         stdfs::create_symlink(target, at + "-shm");
         return Nothing();
     },
     Written::Yes},
    {"its shared index a FIFO",
     [](auto &at, auto &) {
         Make(Kind::Store, at, kInside);
         EXPECT_EQ(::mkfifo((at + "-shm").c_str(), 0600), 0);
         return Nothing();
     },
     Written::Yes},
    {"a folder linked out put in its folder's place once the store is open",
     [](auto &at, auto &outside) -> std::function<void()> {
         Make(Kind::Store, at, kInside);
         const std::string folder = stdfs::path(at).parent_path().string();
         return [folder, outside] {
             ::rename(folder.c_str(), (folder + ".real").c_str());
             ::symlink(outside.c_str(), folder.c_str());
         };
     },
     Written::Either},
};

TEST(ReaderRule, AStoreWrittenMakesAndRemovesItsSideFilesOnlyInsideTheRootAndNeverWaits)
{
    for (const StoreWriter &writer : kStoreWriters) {
        for (const StorePlace &place : kStorePlaces) {
            SCOPED_TRACE(std::string(writer.what) + " at " + place.what);
            const TempDeviceRoot root;
            const std::string outside = root.Beside("outside");
            const std::string at = root.HostPath("Data/Song.db");
            Make(Kind::Store, outside + "/Song.db", kOutside);
            const std::function<void()> meanwhile = place.make(at, outside);
            const auto before = Snapshot(outside);
            // A file made and removed again (a rollback journal) leaves only the folder's time.
            const auto folderTime = [&] {
                struct stat info {};
                ::stat(outside.c_str(), &info);
                return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
            };
            const auto folderBefore = folderTime();

            bool written = false;
            // Each place's FIFO (the store's, or its side files') is released if waited on.
            std::vector<std::string> fifos;
            for (const std::string &path : {at, at + kSideFiles[0], at + kSideFiles[1], at + kSideFiles[2]})
                if (stdfs::is_fifo(path))
                    fifos.push_back(path);
            const bool inTime = testsupport::ReturnsWithoutWaitingOnAny(
                fifos, [&] { return WriteStore(writer, at, meanwhile); }, written, 10);
            EXPECT_TRUE(inTime) << "the store waited on a FIFO";
            EXPECT_EQ(Snapshot(outside), before) << "something outside the root was made, changed or removed";
            EXPECT_EQ(folderTime(), folderBefore) << "a file was made or removed outside the root";
            if (place.written != Written::Either) {
                EXPECT_EQ(written, place.written == Written::Yes);
            }
            if (place.written == Written::Yes) {
                platform::sql::StoreOptions options;
                options.create = false;
                options.readOnly = true;
                sqlite3 *db = platform::sql::OpenPrivateStore(at, options).db;
                sqlite3_stmt *statement = nullptr;
                ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*) from t where v = 'written'", -1, &statement, nullptr),
                          SQLITE_OK);
                ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
                EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
                sqlite3_finalize(statement);
                sqlite3_close(db);
            }
        }
    }
}

// --- Listings -------------------------------------------------------------------
// A folder listed lists what the door reached: never a folder outside the root a
// link at its place leads to, never waiting on a FIFO there.

struct Lister {
    const char *what;
    const char *folder;    // below the root
    const char *extension; // of the files it lists
    // The names it listed.
    std::function<std::vector<std::string>()> list;
};

const Lister kListers[] = {
    {"a folder's listing", "Data", ".txt",
     [] {
         std::vector<fs::FolderEntry> entries;
         fs::ListFolder(u"\\Data", entries);
         std::vector<std::string> names;
         for (const fs::FolderEntry &entry : entries)
             names.push_back(platform::text::ToUtf8(entry.name));
         return names;
     }},
    {"the ring tones' list", "Windows/Rings", ".wav",
     [] {
         std::vector<platform::sound::SoundFileInfo> list;
         platform::sound::SndGetSoundFileList(platform::sound::SND_EVENT_RINGTONELINE1, 0, list);
         std::vector<std::string> names;
         for (const platform::sound::SoundFileInfo &info : list) {
             const std::u16string path = info.path;
             names.push_back(platform::text::ToUtf8(path.substr(path.rfind(u'\\') + 1)));
         }
         return names;
     }},
    {"the picture picker", "QxvPicker", ".jpg",
     [] {
         std::u16string path;
         std::vector<std::string> names;
         if (platform::shell::PickPicture({}, path, 260))
             names.push_back(platform::text::ToUtf8(path.substr(path.rfind(u'\\') + 1)));
         return names;
     }},
};

// Which of the labelled files the names hold: kInside, kOutside, or "" for neither.
std::string ListedLabel(const std::vector<std::string> &names, const char *extension)
{
    for (const char *label : {kOutside, kInside})
        if (std::find(names.begin(), names.end(), std::string(label) + extension) != names.end())
            return label;
    return "";
}

struct ListPlace {
    const char *what;
    // Makes what stands at the folder's place `folder`; `outside` is a folder beside
    // the root holding a file labelled kOutside.
    std::function<void(const std::string &folder, const std::string &outside, const char *extension)> make;
    const char *listed;
};

const ListPlace kListPlaces[] = {
    {"a folder",
     [](auto &folder, auto &, const char *extension) {
         stdfs::create_directories(folder);
         MakeText(folder + "/" + kInside + extension, kInside);
     },
     kInside},
    {"a link to a folder that stays inside the root",
     [](auto &folder, auto &, const char *extension) {
         const std::string real = stdfs::path(folder).parent_path().string() + "/Aside";
         stdfs::create_directories(real);
         MakeText(real + "/" + kInside + extension, kInside);
         stdfs::create_directory_symlink(real, folder);
     },
     kInside},
    {"a folder that links out of the root",
     [](auto &folder, auto &outside, const char *) {
         stdfs::create_directories(stdfs::path(folder).parent_path());
         stdfs::create_directory_symlink(outside, folder);
     },
     ""},
    {"a FIFO",
     [](auto &folder, auto &, const char *) {
         stdfs::create_directories(stdfs::path(folder).parent_path());
         EXPECT_EQ(::mkfifo(folder.c_str(), 0600), 0);
     },
     ""},
    {"a folder linked out put in its place once the door reached it",
     [](auto &folder, auto &outside, const char *extension) {
         stdfs::create_directories(folder);
         MakeText(folder + "/" + kInside + extension, kInside);
         FolderSwap &swap = TheFolderSwap();
         std::lock_guard guard(swap.lock);
         swap.target = folder;
         swap.outside = outside;
         swap.done = false;
         fs::SetCheckedFileHook(SwapFolderAfterCheck);
     },
     kInside},
};

TEST(ReaderRule, AListingListsOnlyTheFolderTheDoorReachedAndNeverWaits)
{
    for (const Lister &lister : kListers) {
        for (const ListPlace &place : kListPlaces) {
            SCOPED_TRACE(std::string(lister.what) + " of " + place.what);
            const TempDeviceRoot root;
            const std::string outside = root.Beside("outside");
            stdfs::create_directories(outside);
            MakeText(outside + "/" + kOutside + lister.extension, kOutside);
            const std::string folder = root.HostPath(lister.folder);
            place.make(folder, outside, lister.extension);

            std::vector<std::string> names;
            const bool inTime = testsupport::ReturnsWithoutWaitingOn(folder, lister.list, names, 10);
            fs::SetCheckedFileHook(nullptr);
            EXPECT_TRUE(inTime) << "the listing waited on a FIFO";
            EXPECT_EQ(ListedLabel(names, lister.extension), place.listed);
            if (std::string(place.what).find("once the door reached it") != std::string::npos) {
                EXPECT_TRUE(TheFolderSwap().done) << "the listing reached no folder through the door";
            }
        }
    }
}

} // namespace
} // namespace readerrule
