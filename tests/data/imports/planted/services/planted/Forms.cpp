// One call of each form the check names (cmake/FileImports.cmake), each marked
// by the comment before it with the forms it may be reported as.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

// The libraries' calls by their own names (the check reads names, not types).
extern "C" {
// C linkage keeps each symbol equal to the plain function name, which is what an import shows.
// Handles and structures are reduced to void pointers, so none of these libraries' headers is
// needed; including one beside these lines would clash with the simplified types.
int sqlite3_open(const char *, void **);
int sqlite3_open16(const void *, void **);
int sqlite3_open_v2(const char *, void **, int, const char *);
int sf_open(const char *, int, void *);
int sf_wchar_open(const wchar_t *, int, void *);
int sqlite3_load_extension(void *, const char *, const char *, char **);
int sqlite3_enable_load_extension(void *, int);
int FT_New_Face(void *, const char *, long, void **);
int FT_Open_Face(void *, const void *, long, void **);
int FT_Attach_File(void *, const char *);
int FcConfigAppFontAddFile(void *, const unsigned char *);
int FcConfigAppFontAddDir(void *, const unsigned char *);
void *FcFreeTypeQuery(const unsigned char *, int, void *, int *);
int FcFileScan(void *, void *, void *, void *, const unsigned char *, int);
int FcDirScan(void *, void *, void *, void *, const unsigned char *, int);
int FcConfigParseAndLoad(void *, const unsigned char *, int);
// The context is a plain void pointer here, so the forms below can pass the address of their own
// handle variable without a cast.
int avformat_open_input(void **, const char *, void *, void **);
int avio_open(void **, const char *, int);
int avio_open2(void **, const char *, int, void *, void **);
int avio_open_dir(void **, const char *, void **);
int av_file_map(const char *, unsigned char **, size_t *, int, void *);
void *FreeImage_Load(int, const char *, int);
void *FreeImage_LoadU(int, const wchar_t *, int);
int FreeImage_GetFileType(const char *, int);
int FreeImage_GetFileTypeU(const wchar_t *, int);
void *FreeImage_OpenMultiBitmap(int, const char *, int, int, int, int);
int FreeImage_Save(int, void *, const char *, int);
int FreeImage_SaveU(int, void *, const wchar_t *, int);
void *TIFFOpen(const char *, const char *);
void *DGifOpenFileName(const char *, int *);
void *EGifOpenFileName(const char *, bool, int *);
void *gzopen(const char *, const char *);
// Newer Lua headers make this name a macro over another function. Declared as a function, it is
// imported under exactly this name.
int luaL_loadfile(void *, const char *);
void luaL_openlibs(void *);
int luaopen_io(void *);
int luaopen_os(void *);
int luaopen_package(void *);
int luaopen_base(void *);
// Needed by the luaL_dofile macro below, which expands to a call of it.
int lua_pcall(void *, int, int, int);
}

// The tag library's readers by name, as its headers declare them.
namespace TagLib {
// The constructor is declared but has no body, so using it leaves an undefined symbol for the
// check to find. The default arguments are filled in at the call, which is why one path is enough
// there.
struct FileRef {
    explicit FileRef(const char *name, bool readProperties = true, int style = 1);
};
namespace MPEG {
// Nested in MPEG, so its full name is TagLib::MPEG::File, while the mark on its use below gives
// the shorter TagLib::File.
struct File {
    explicit File(const char *name, bool readProperties = true, int style = 1);
};
} // namespace MPEG
// The second parameter chooses read-only access and defaults to false; the use below passes true.
struct FileStream {
    FileStream(const char *name, bool openReadOnly = false);
};
} // namespace TagLib

// Loads and then runs a file. The || skips lua_pcall when loading returns non-zero, and makes the
// whole result 0 or 1. A use of the macro therefore refers to both functions, though the name
// luaL_dofile itself leaves no symbol behind.
#define luaL_dofile(L, fn) (luaL_loadfile(L, fn) || lua_pcall(L, 0, -1, 0))

namespace planted {

// Must be a writable array, not a pointer to a literal: mkstemp and mkdtemp replace the six
// trailing Xs in place, and the tmpnam forms overwrite it from the start. It is shared by these
// forms, so whichever runs first changes what the others see.
char buffer[64] = "/tmp/plantedXXXXXX";
// An empty argument list, just the closing null. The forms that take an environment pass it for
// that too, giving an empty one.
char *argv[] = {nullptr};
// The shared name for the calls that take wide characters, since the forms' own parameters are
// narrow.
const wchar_t wide[] = L"x";

// planted: open
long Form1(const char *p, const char *q)
{
    // The same set of locals opens each of the hundred numbered forms, so a call can take
    // whichever output or argument it needs. The (void) line keeps the others from raising unused
    // warnings. The forms exist for the reference they compile to: several pass null handles, so
    // they are meant to be built and inspected, not run.
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    // The font library's strings are unsigned characters, so its calls take this view of p instead
    // of p itself. It is the same memory, not a copy.
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    // SDL's own 32-bit type, which its sound loader needs for a length; the size_t above would not
    // match that parameter.
    Uint32 length = 0;
    // Zero-filled; its address stands in for an argument structure in the call that takes one.
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The result is the new descriptor, or -1 on failure. No mode is passed because O_RDONLY
    // without O_CREAT creates nothing. The cast to long gives the numbered forms one return type.
    return static_cast<long>(::open(p, O_RDONLY));
}

// planted: openat
long Form2(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // AT_FDCWD makes a relative path start at the current directory, so this opens the same file
    // as open would. An absolute path ignores the folder argument altogether.
    return static_cast<long>(::openat(AT_FDCWD, p, O_RDONLY));
}

// planted: creat
long Form3(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Equal to open with O_WRONLY, O_CREAT and O_TRUNC, so an existing file is emptied. The mode
    // 0600 matters only when the file is new, and the umask is taken off it.
    return static_cast<long>(::creat(p, 0600));
}

// planted: fopen
long Form4(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // A pointer cannot be static_cast to long, so it is compared with null first: 1 means opened,
    // 0 means failed. The other forms that return pointers do the same.
    return static_cast<long>(std::fopen(p, "r") != nullptr);
}

// planted: freopen
long Form5(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The old stream is closed before the new file is opened, so stdin is lost even when the open
    // fails and the result is 0.
    return static_cast<long>(std::freopen(p, "r", stdin) != nullptr);
}

// planted: tmpfile
long Form6(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Takes no path at all: the library picks the place and the file vanishes when it is closed. A
    // check that looked only for path arguments would pass over it.
    return static_cast<long>(std::tmpfile() != nullptr);
}

// planted: mkstemp
long Form7(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Creates and opens a new file, and writes the chosen name back into the shared buffer. The
    // template must end in six Xs, otherwise the result is -1.
    return static_cast<long>(::mkstemp(buffer));
}

// planted: mkdtemp
long Form8(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The directory counterpart of mkstemp: it returns the buffer itself on success and null on
    // failure. It needs the same six Xs, which an earlier call on this buffer will have used up.
    return static_cast<long>(::mkdtemp(buffer) != nullptr);
}

// planted: tmpnam
long Form9(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Only makes up a name and creates no file. It writes at least L_tmpnam bytes' worth of room
    // from the buffer's start, which the 64 bytes here cover, and so replaces the template.
    return static_cast<long>(std::tmpnam(buffer) != nullptr);
}

// planted: tmpnam_r
long Form10(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Differs from tmpnam only for a null buffer: it returns null there, where tmpnam would fall
    // back on storage of its own. With a real buffer, as here, the two act alike.
    return static_cast<long>(::tmpnam_r(buffer) != nullptr);
}

// planted: tempnam
long Form11(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // p is only a suggested directory, since the TMPDIR variable is looked at first, and "x" is
    // the prefix of the name. The result is a newly allocated string, and no file is created.
    return static_cast<long>(::tempnam(p, "x") != nullptr);
}

// planted: opendir
long Form12(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Gives null when the path is missing, is not a directory or may not be read. An empty
    // directory still opens and gives 1.
    return static_cast<long>(::opendir(p) != nullptr);
}

// planted: remove
long Form13(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The C function from cstdio: it unlinks a file and removes an empty directory. Its symbol is
    // plain remove, distinct from std::filesystem::remove, which has a form of its own further
    // down.
    return static_cast<long>(std::remove(p));
}

// planted: unlink
long Form14(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Takes away one name; the data goes when no name and no open descriptor is left. On a
    // symbolic link it removes the link and not its target, and a directory is refused.
    return static_cast<long>(::unlink(p));
}

// planted: unlinkat
long Form15(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // With flags 0 this acts as unlink; the AT_REMOVEDIR flag would turn it into rmdir. One symbol
    // thus covers both kinds of removal, whatever the flags are.
    return static_cast<long>(::unlinkat(AT_FDCWD, p, 0));
}

// planted: rmdir
long Form16(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Succeeds only on an empty directory. Anything left inside makes it return -1, so it cannot
    // take files along with it.
    return static_cast<long>(::rmdir(p));
}

// planted: rename
long Form17(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Replaces an existing q in one step, so other processes see either the old file or the new
    // one. It returns -1 when the two paths lie on different file systems, as nothing is copied.
    return static_cast<long>(std::rename(p, q));
}

// planted: renameat
long Form18(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Each path has its own folder argument, so the two could start in different directories. With
    // AT_FDCWD for both, the outcome is that of a plain rename.
    return static_cast<long>(::renameat(AT_FDCWD, p, AT_FDCWD, q));
}

// planted: renameat2
long Form19(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // A Linux call that adds flags to renameat, for instance to refuse an existing target or to
    // swap the two names. With 0, as here, it behaves like renameat.
    return static_cast<long>(::renameat2(AT_FDCWD, p, AT_FDCWD, q, 0));
}

// planted: mkdir
long Form20(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Creates one level only: a missing parent gives -1, and so does a name that already exists.
    // The mode 0700, less the umask, leaves access to the owner alone.
    return static_cast<long>(::mkdir(p, 0700));
}

// planted: mkdirat
long Form21(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The same as mkdir, but a relative path is taken from the folder argument, here the current
    // directory. The umask applies in the same way.
    return static_cast<long>(::mkdirat(AT_FDCWD, p, 0700));
}

// planted: symlink
long Form22(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The order is target first, then new name: p is stored as text inside the link q. The target
    // is not looked up, so a link to nothing is created without an error.
    return static_cast<long>(::symlink(p, q));
}

// planted: symlinkat
long Form23(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Has one folder argument, not two, because it applies only to the new name q. The target p is
    // stored as written and needs no folder to start from.
    return static_cast<long>(::symlinkat(p, AT_FDCWD, q));
}

// planted: link
long Form24(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Gives the file p a second, equal name q. It fails if q exists already or lies on another
    // file system, and no data is copied.
    return static_cast<long>(::link(p, q));
}

// planted: linkat
long Form25(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Two folder and path pairs, then flags. With 0 a symbolic link given as p is itself linked;
    // AT_SYMLINK_FOLLOW would link the file it points to.
    return static_cast<long>(::linkat(AT_FDCWD, p, AT_FDCWD, q, 0));
}

// planted: mkfifo
long Form26(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Creates a named pipe in the file system without opening it, so the result is 0 or -1 and not
    // a descriptor. An existing name makes it fail.
    return static_cast<long>(::mkfifo(p, 0600));
}

// planted: mkfifoat
long Form27(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // As mkfifo, with a relative path taken from the folder argument. The mode 0600 is again
    // reduced by the umask.
    return static_cast<long>(::mkfifoat(AT_FDCWD, p, 0600));
}

// planted: mknod
long Form28(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The file type is part of the mode. S_IFIFO makes a pipe, which needs no special rights,
    // whereas a device node would. The device number at the end is ignored for a pipe.
    return static_cast<long>(::mknod(p, S_IFIFO | 0600, 0));
}

// planted: mknodat
long Form29(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The same pipe as in the form above, with a folder argument in front. Type and permissions
    // are again joined in the one mode value.
    return static_cast<long>(::mknodat(AT_FDCWD, p, S_IFIFO | 0600, 0));
}

// planted: chmod
long Form30(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Sets the permission bits to exactly 0600; unlike at creation, the umask plays no part. A
    // symbolic link is followed, so the target is what changes.
    return static_cast<long>(::chmod(p, 0600));
}

// planted: fchmodat
long Form31(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The last 0 is the flags argument: without AT_SYMLINK_NOFOLLOW a link is followed, just as
    // chmod does. The folder argument matters for relative paths only.
    return static_cast<long>(::fchmodat(AT_FDCWD, p, 0600, 0));
}

// planted: lchmod
long Form32(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Meant for the permissions of a symbolic link itself. Linux generally does not support
    // changing those, so a link tends to give -1, but the symbol is imported all the same.
    return static_cast<long>(::lchmod(p, 0600));
}

// planted: chown
long Form33(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // User 0 and group 0 are root, so an ordinary process normally gets -1 here. An id of -1 would
    // mean leaving that one as it is. A symbolic link is followed.
    return static_cast<long>(::chown(p, 0, 0));
}

// planted: lchown
long Form34(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Changes the owner of a symbolic link and not that of its target. For any other kind of file
    // it does the same as chown.
    return static_cast<long>(::lchown(p, 0, 0));
}

// planted: fchownat
long Form35(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The three zeros are user, group and flags, in that order. Flags 0 follows a symbolic link;
    // AT_SYMLINK_NOFOLLOW would give the effect of lchown.
    return static_cast<long>(::fchownat(AT_FDCWD, p, 0, 0, 0));
}

// planted: utime
long Form36(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // A null second argument sets both the access and the modification time to now. Permission to
    // write the file is enough for that, while setting chosen times takes its owner.
    return static_cast<long>(::utime(p, nullptr));
}

// planted: utimes
long Form37(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Null means now here too. The call differs from utime in the structure it would otherwise
    // take, a pair of times with microseconds in place of whole seconds.
    return static_cast<long>(::utimes(p, nullptr));
}

// planted: lutimes
long Form38(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Stamps a symbolic link itself with the current time, where utimes would follow it to the
    // target. For an ordinary file the two agree.
    return static_cast<long>(::lutimes(p, nullptr));
}

// planted: utimensat
long Form39(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Takes times in nanoseconds, or null for now as here. The final 0 is the flags argument, so a
    // symbolic link is followed.
    return static_cast<long>(::utimensat(AT_FDCWD, p, nullptr, 0));
}

// planted: setxattr
long Form40(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The 1 is the value's length, so only the first byte of q is stored; for an empty q that is
    // its terminating zero. Flags 0 creates the attribute or replaces it. Linux requires the
    // "user." prefix or another known namespace.
    return static_cast<long>(::setxattr(p, "user.x", q, 1, 0));
}

// planted: lsetxattr
long Form41(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Works on a symbolic link itself. Linux allows "user." attributes on regular files and
    // directories only, so on a link this gives -1, while on a regular file it acts like setxattr.
    return static_cast<long>(::lsetxattr(p, "user.x", q, 1, 0));
}

// planted: removexattr
long Form42(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Returns -1 when the file has no attribute of that name, so removing it twice does not
    // succeed twice. Symbolic links are followed.
    return static_cast<long>(::removexattr(p, "user.x"));
}

// planted: lremovexattr
long Form43(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The variant that does not follow a symbolic link. For a regular file it removes the same
    // attribute as the form above.
    return static_cast<long>(::lremovexattr(p, "user.x"));
}

// planted: truncate
long Form44(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Empties a file by its path without a descriptor for the caller to hold. A missing file is an
    // error, since nothing is created; a length beyond the end would extend the file with zeros.
    return static_cast<long>(::truncate(p, 0));
}

// planted: mmap
long Form45(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The fifth argument is a descriptor, and the first character of q serves as that integer.
    // Failure is MAP_FAILED, which is not null, so comparing with nullptr as elsewhere would take
    // an error for success.
    return static_cast<long>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, q[0], 0) != MAP_FAILED);
}

// planted: dlopen
long Form46(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // RTLD_NOW resolves all undefined symbols before returning, so a missing one shows up here as
    // null. The library's initialisers run during the call. A name without a slash is looked up on
    // the library search path.
    return static_cast<long>(::dlopen(p, RTLD_NOW) != nullptr);
}

// planted: dlmopen
long Form47(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // LM_ID_NEWLM loads the library into a fresh namespace, where it gets its own copies of what
    // it depends on. This is a GNU extension with a symbol of its own, so a rule for dlopen alone
    // would not cover it.
    return static_cast<long>(::dlmopen(LM_ID_NEWLM, p, RTLD_NOW) != nullptr);
}

// planted: posix_spawn
long Form48(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Returns 0 or an error number, not -1, and puts the child's id in pid. The two nulls after
    // the path ask for default file actions and attributes.
    return static_cast<long>(::posix_spawn(&pid, p, nullptr, nullptr, argv, nullptr));
}

// planted: posix_spawnp
long Form49(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Searches PATH when the name has no slash; otherwise it does the same as posix_spawn. The
    // arguments and the meaning of the result are unchanged.
    return static_cast<long>(::posix_spawnp(&pid, p, nullptr, nullptr, argv, nullptr));
}

// planted: execv
long Form50(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // On success the process image is replaced and nothing after the call runs, so the only value
    // that can be returned is -1. The same holds for the other exec forms below.
    return static_cast<long>(::execv(p, argv));
}

// planted: execve
long Form51(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The shared empty list is passed twice, as arguments and as environment. The new program
    // would thus inherit no variables, whereas execv hands on the current ones.
    return static_cast<long>(::execve(p, argv, argv));
}

// planted: execvp
long Form52(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The p stands for the PATH search made when the name holds no slash. The current environment
    // is handed on, as with execv.
    return static_cast<long>(::execvp(p, argv));
}

// planted: execvpe
long Form53(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // A GNU extension that joins the PATH search of execvp with the explicit environment of
    // execve, which is why the list appears twice.
    return static_cast<long>(::execvpe(p, argv, argv));
}

// planted: execl
long Form54(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Arguments are listed one by one: the file, then the program's own name, then a closing null.
    // Writing nullptr matters in a variable argument list, because a plain 0 would go as an int
    // and might be narrower than a pointer.
    return static_cast<long>(::execl(p, p, nullptr));
}

// planted: execle
long Form55(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The environment comes after the null that ends the arguments, so the order of the last two
    // values cannot be swapped.
    return static_cast<long>(::execle(p, p, nullptr, argv));
}

// planted: execlp
long Form56(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The list form with a PATH search: the first p is what gets looked up, and the second is only
    // the name the new program sees as its own.
    return static_cast<long>(::execlp(p, p, nullptr));
}

// planted: fexecve
long Form57(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Runs a file that is already open, so no path appears; the descriptor is the first character
    // of q used as an integer. A check based on paths would not see this one.
    return static_cast<long>(::fexecve(q[0], argv, argv));
}

// planted: execveat
long Form58(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Adds a folder argument and flags to execve. With AT_FDCWD and flags 0 it starts the same
    // program that execve would for p.
    return static_cast<long>(::execveat(AT_FDCWD, p, argv, argv, 0));
}

// planted: system
long Form59(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Hands p to the shell as a command line, so it can start several programs. The result is a
    // wait status and not a plain exit code; a null p only asks whether a shell exists.
    return static_cast<long>(std::system(p));
}

// planted: popen
long Form60(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Runs p through the shell with its output connected to the returned stream, because of the
    // "r". A bad command can still give 1, since the shell itself starts.
    return static_cast<long>(::popen(p, "r") != nullptr);
}

// planted: sqlite3_open
long Form61(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Returns a result code, where 0 is success, and stores the connection in db. The library
    // opens the file for reading and writing and creates it if it is missing.
    return static_cast<long>(sqlite3_open(p, &db));
}

// planted: sqlite3_open16
long Form62(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The real function reads the name as UTF-16, hence its untyped pointer, which lets the narrow
    // p in without a cast. That is enough here, as the import depends on the function's name
    // alone.
    return static_cast<long>(sqlite3_open16(p, &db));
}

// planted: sqlite3_open_v2
long Form63(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The last argument names the file system layer, and null picks the default one. Opening flags
    // come before it; the two older calls above have neither parameter.
    return static_cast<long>(sqlite3_open_v2(p, &db, 0, nullptr));
}

// planted: FT_New_Face
long Form64(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The 0 picks the first face, as one font file can hold several. The new face goes to handle,
    // and the function's own result is an error code with 0 for success.
    return static_cast<long>(FT_New_Face(nullptr, p, 0, &handle));
}

// planted: FT_Open_Face
long Form65(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Takes a structure that can describe a path, a block of memory or a stream, so the call alone
    // does not tell whether a file is touched. The address of the local array stands for that
    // structure.
    return static_cast<long>(FT_Open_Face(nullptr, &args, 0, &handle));
}

// planted: FT_Attach_File
long Form66(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Adds a second file, such as separate metrics, to a face that is open already, so it returns
    // only an error code and has no output argument.
    return static_cast<long>(FT_Attach_File(nullptr, p));
}

// planted: FcConfigAppFontAddFile
long Form67(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // A null configuration means the current one, so the font is added for the whole process. The
    // result is a boolean: non-zero is success, the reverse of the FreeType calls above.
    return static_cast<long>(FcConfigAppFontAddFile(nullptr, text));
}

// planted: FcConfigAppFontAddDir
long Form68(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Given a directory, the library goes through it and adds the fonts it finds, so a single call
    // can open many files. The result is again non-zero for success.
    return static_cast<long>(FcConfigAppFontAddDir(nullptr, text));
}

// planted: FcFreeTypeQuery
long Form69(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Reads one font file and describes the face with index 0. The count variable receives the
    // number of faces in the file, and a null result means it could not be read as a font.
    return static_cast<long>(FcFreeTypeQuery(text, 0, nullptr, &count) != nullptr);
}

// planted: FcFileScan
long Form70(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The four nulls are the optional sets and caches that the scan could fill or consult. The
    // path comes fifth, and the last 0 means the scan is not forced.
    return static_cast<long>(FcFileScan(nullptr, nullptr, nullptr, nullptr, text, 0));
}

// planted: FcDirScan
long Form71(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Has the same parameters as the file scan above, but the fifth one names a directory whose
    // entries are scanned in turn.
    return static_cast<long>(FcDirScan(nullptr, nullptr, nullptr, nullptr, text, 0));
}

// planted: FcConfigParseAndLoad
long Form72(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The final 0 keeps the library from complaining about a missing file. A configuration file
    // can include others, and those are loaded too, so more than the named path may be read.
    return static_cast<long>(FcConfigParseAndLoad(nullptr, text, 0));
}

// planted: avformat_open_input
long Form73(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The handle must start as null or as an allocated context; null, as here, has the library
    // allocate one. The name may also be a URL, and a negative result means failure.
    return static_cast<long>(avformat_open_input(&handle, p, nullptr, nullptr));
}

// planted: avio_open
long Form74(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens a byte stream without looking at the media format, unlike the form above. The stream
    // goes to handle, and errors are negative numbers.
    return static_cast<long>(avio_open(&handle, p, 1));
}

// planted: avio_open2
long Form75(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Extends avio_open by two parameters, an interrupt callback and a set of options; null for
    // both leaves the plain behaviour. It is a separate symbol, so it needs a mark of its own.
    return static_cast<long>(avio_open2(&handle, p, 1, nullptr, nullptr));
}

// planted: avio_open_dir
long Form76(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens a directory for listing through the same protocol layer. The null stands for options,
    // and handle receives the listing context on success.
    return static_cast<long>(avio_open_dir(&handle, p, nullptr));
}

// planted: av_file_map
long Form77(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Puts the file's content in memory and reports its start in bytes and its length in size. The
    // last two arguments concern only logging. A negative result means failure.
    return static_cast<long>(av_file_map(p, &bytes, &size, 0, nullptr));
}

// planted: SDL_RWFromFile
long Form78(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The "b" keeps the content free of newline translation on systems that do any. Null means the
    // file could not be opened.
    return static_cast<long>(SDL_RWFromFile(p, "rb") != nullptr);
}

// planted: SDL_LoadFile
long Form79(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Reads the whole file into memory that SDL allocates and stores the byte count in size. An
    // empty file still gives a buffer, so null means an error and not a lack of content.
    return static_cast<long>(SDL_LoadFile(p, &size) != nullptr);
}

// planted: SDL_LoadObject
long Form80(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // SDL's portable way to load a shared library. The caller's import shows SDL's name and not
    // dlopen, so the forms for the system's loader do not cover it.
    return static_cast<long>(SDL_LoadObject(p) != nullptr);
}

// planted: SDL_RWFromFile
long Form81(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // In SDL 2 this is a macro: it opens the file with SDL_RWFromFile and passes the stream to the
    // real bitmap loader. The mark above therefore gives the stream function, as no symbol has the
    // macro's name.
    return static_cast<long>(SDL_LoadBMP(p) != nullptr);
}

// planted: SDL_RWFromFile
long Form82(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Also a macro around SDL_RWFromFile, hence the same mark. The audio buffer and its length in
    // bytes come back through bytes and length, and null is passed where the format description
    // would go.
    return static_cast<long>(SDL_LoadWAV(p, nullptr, &bytes, &length) != nullptr);
}

// planted: FreeImage_Load
long Form83(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The first argument is the image format and the last holds loader flags. The format must be
    // given by the caller, since this function does not work it out from the file.
    return static_cast<long>(FreeImage_Load(0, p, 0) != nullptr);
}

// planted: FreeImage_LoadU
long Form84(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The same loader for a wide-character name. It takes the shared wide string, so p plays no
    // part in the call.
    return static_cast<long>(FreeImage_LoadU(0, wide, 0) != nullptr);
}

// planted: FreeImage_GetFileType
long Form85(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens the file to look at its leading bytes, so even asking for the type is file access. The
    // result is a format number and not a pointer, so it needs no comparison.
    return static_cast<long>(FreeImage_GetFileType(p, 0));
}

// planted: FreeImage_GetFileTypeU
long Form86(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The wide-name variant of the type query, again with the shared wide string. It has its own
    // symbol and so has to be named separately from the narrow one.
    return static_cast<long>(FreeImage_GetFileTypeU(wide, 0));
}

// planted: FreeImage_OpenMultiBitmap
long Form87(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // After the path come the switches: 0 for not creating a new file, 1 for read-only, 0 for not
    // keeping the cache in memory, then flags. Swapping the first two would ask for a new file.
    return static_cast<long>(FreeImage_OpenMultiBitmap(0, p, 0, 1, 0, 0) != nullptr);
}

// planted: FreeImage_Save
long Form88(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The bitmap comes second and the path third, unlike in the load call, where the path follows
    // the format directly. The result is a boolean, non-zero for success.
    return static_cast<long>(FreeImage_Save(0, nullptr, p, 0));
}

// planted: FreeImage_SaveU
long Form89(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Writes under a wide-character name, with the bitmap argument null as in the form above.
    // Loading, type query and saving thus each have a narrow and a wide form here.
    return static_cast<long>(FreeImage_SaveU(0, nullptr, wide, 0));
}

// planted: TIFFOpen
long Form90(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The mode string is the library's own and not quite that of fopen. With "r" the header is
    // read at once, so a file that is not a TIFF gives null as well as one that is missing.
    return static_cast<long>(TIFFOpen(p, "r") != nullptr);
}

// planted: DGifOpenFileName
long Form91(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens a GIF for decoding. The count variable serves as the error output: the reason for a
    // failure goes there, while the returned pointer is just null.
    return static_cast<long>(DGifOpenFileName(p, &count) != nullptr);
}

// planted: EGifOpenFileName
long Form92(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens a GIF for encoding, so it creates a file. The false means no test for an existing
    // file, which would then be overwritten; count again receives the error code.
    return static_cast<long>(EGifOpenFileName(p, false, &count) != nullptr);
}

// planted: gzopen
long Form93(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens a compressed file for reading. A file that is not in gzip format is read through
    // unchanged, so a result of 1 does not prove that it was compressed.
    return static_cast<long>(gzopen(p, "rb") != nullptr);
}

// planted: luaL_loadfile
long Form94(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Compiles a script and leaves it as a function on the state's stack without running it. 0 is
    // success, and other values tell a syntax, memory or file error.
    return static_cast<long>(luaL_loadfile(nullptr, p));
}

// planted: luaL_loadfile
long Form95(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Written with the macro defined near the top, so the preprocessor has turned it into
    // luaL_loadfile and lua_pcall by the time symbols exist. The mark therefore repeats the
    // loader's name and not the macro's.
    return static_cast<long>(luaL_dofile(nullptr, p));
}

// planted: luaL_openlibs
long Form96(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The function returns nothing, so the comma expression supplies a 0 to cast. One call opens
    // Lua's standard libraries together, among them the ones that reach files and processes.
    return static_cast<long>((luaL_openlibs(nullptr), 0));
}

// planted: luaopen_io
long Form97(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens the library that gives scripts io.open and its relatives, so file access would pass
    // from C++ to script code. The result is the number of values left on the stack.
    return static_cast<long>(luaopen_io(nullptr));
}

// planted: luaopen_os
long Form98(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens the library with os.remove, os.rename and os.execute, so scripts could change files
    // and start commands without a further import in C++.
    return static_cast<long>(luaopen_os(nullptr));
}

// planted: luaopen_package
long Form99(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // Opens the library behind require and package.loadlib, through which a script can load
    // further scripts and native libraries by path.
    return static_cast<long>(luaopen_package(nullptr));
}

// planted: luaopen_base
long Form100(const char *p, const char *q)
{
    pid_t pid = 0;
    void *db = nullptr, *handle = nullptr;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(p);
    int count = 0;
    unsigned char *bytes = nullptr;
    size_t size = 0;
    Uint32 length = 0;
    const char args[8] = {};
    (void)pid, (void)db, (void)handle, (void)text, (void)count, (void)bytes, (void)size, (void)length, (void)args, (void)q;
    // The basic library looks harmless beside the others, yet it contains dofile and loadfile,
    // which read scripts from a path. That gives it a place in this list.
    return static_cast<long>(luaopen_base(nullptr));
}

// planted: sf_open
int SoundByName(const char *path) { return sf_open(path, 0x10, nullptr); }

// planted: sf_wchar_open
int SoundByWideName() { return sf_wchar_open(wide, 0x10, nullptr); }

// planted: TagLib::FileRef
void TagsByName(const char *path) { TagLib::FileRef tags(path); }

// planted: TagLib::File
void MpegByName(const char *path) { TagLib::MPEG::File mpeg(path); }

// planted: TagLib::FileStream
void StreamByName(const char *path) { TagLib::FileStream stream(path, true); }

// planted: sqlite3_load_extension
int LoadsIntoStore(void *db, const char *path) { return sqlite3_load_extension(db, path, nullptr, nullptr); }

// planted: sqlite3_enable_load_extension
int LetsStoreLoad(void *db) { return sqlite3_enable_load_extension(db, 1); }

// A file stream by a name, in each spelling the compilers import: g++ the file
// buffer's open inlined from each; clang the stream's constructor or open, narrow
// or wide, by a C string or a std::string, and the buffer's open by a std::string.
// planted: std::basic_filebuf::open
bool StreamIn(const std::string &path) { return std::ifstream(path).good(); }

// planted: std::basic_filebuf::open
bool StreamOut(const char *path) { return std::ofstream(path).good(); }

// planted: std::basic_filebuf::open
bool StreamBoth(const std::filesystem::path &path)
{
    // Built empty and opened in a second step, so the stream's open is called instead of a
    // constructor that takes a name.
    std::fstream both;
    // The default mode is reading and writing, which does not create a missing file. The argument
    // is a filesystem path, a third spelling beside the C string and std::string used around it.
    both.open(path);
    // A failed open sets the stream's fail bit, which is what turns this false; no exception is
    // thrown by default.
    return both.good();
}

// planted: std::basic_filebuf::open
bool StreamInByCString(const char *path) { return std::ifstream(path).good(); }

// planted: std::basic_filebuf::open
bool StreamOutByString(const std::string &path) { return std::ofstream(path).good(); }

// planted: std::basic_filebuf::open
bool StreamBothByString(const std::string &path) { return std::fstream(path).good(); }

// planted: std::basic_filebuf::open
bool StreamBothByCString(const char *path) { return std::fstream(path).good(); }

// planted: std::basic_filebuf::open
bool WideStreamIn(const char *path) { return std::wifstream(path).good(); }

// planted: std::basic_filebuf::open
bool StreamInOpens(const std::string &path)
{
    // A default-constructed stream has no file yet, which sets this form apart from the one-line
    // ones that name the file in the constructor.
    std::ifstream in;
    // The std::string overload of open, in the default mode for reading, so a missing file is not
    // created.
    in.open(path);
    // An empty file still gives true: nothing has been read yet, so the end has not been met.
    return in.good();
}

// planted: std::basic_filebuf::open
bool StreamOutOpens(const char *path)
{
    // The two-step form for writing; the path reaches open as a C string here, where the reading
    // form above uses std::string.
    std::ofstream out;
    // Opening for output alone creates a missing file and empties an existing one, so this form
    // changes the disk even though nothing is written.
    out.open(path);
    // False here means the open failed, for instance because the directory is missing or may not
    // be written.
    return out.good();
}

// planted: std::basic_filebuf::open
bool BufferOpens(const char *path)
{
    // Uses the file buffer with no stream around it. The local name hides the shared character
    // array called buffer, so the template above is not touched.
    std::filebuf buffer;
    // The mode has no default at this level and must be given. Success returns the buffer itself
    // and failure null; there are no state bits to ask, unlike with a stream.
    return buffer.open(path, std::ios::in) != nullptr;
}

// planted: std::basic_filebuf::open
bool BufferOpensByString(const std::string &path)
{
    // The same direct use of the buffer as above, kept as a second form because the std::string
    // overload is a separate function that may be imported under its own symbol.
    std::filebuf buffer;
    // The buffer closes its file when it goes out of scope at the end of the function, so the
    // result tells only whether the open worked.
    return buffer.open(path, std::ios::in) != nullptr;
}

// planted: std::filesystem::directory_iterator
bool Lists(const std::filesystem::path &path) { return std::filesystem::directory_iterator(path) != std::filesystem::directory_iterator(); }

// planted: std::filesystem::recursive_directory_iterator
bool ListsAll(const std::filesystem::path &path)
{
    // Constructing the iterator already opens the directory. A default-constructed one marks the
    // end, so the result is true when there is at least one entry and false for an empty
    // directory; a missing one throws.
    return std::filesystem::recursive_directory_iterator(path) != std::filesystem::recursive_directory_iterator();
}

// planted: std::filesystem::remove
long Filesystem_remove(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // False means there was nothing to remove, which is no error; real failures throw in this
    // overload. The functions from here on share one signature with two paths, and the (void) line
    // covers those that need just one.
    return static_cast<long>(std::filesystem::remove(path));
}

// planted: std::filesystem::remove_all
long Filesystem_remove_all(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Removes a whole tree and returns how many entries went, the top directory included: a
    // directory with two files gives 3. A path that does not exist gives 0.
    return static_cast<long>(std::filesystem::remove_all(path));
}

// planted: std::filesystem::rename
long Filesystem_rename(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Returns nothing, so the comma expression adds a 0 for the cast, as in the other void calls
    // below. Failure is an exception and not a return value.
    return static_cast<long>((std::filesystem::rename(path, other), 0));
}

// planted: std::filesystem::copy
long Filesystem_copy(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // With default options a directory is copied with the files directly inside it but without its
    // subdirectories, and an existing target file is an error.
    return static_cast<long>((std::filesystem::copy(path, other), 0));
}

// planted: std::filesystem::copy_file
long Filesystem_copy_file(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Copies one regular file and returns true when it did. With the default options an existing
    // target throws; false would need an option that allows the copy to be skipped.
    return static_cast<long>(std::filesystem::copy_file(path, other));
}

// planted: std::filesystem::copy_symlink
long Filesystem_copy_symlink(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Makes other a new link with the same target text as the link path; the file behind it is not
    // copied. The source has to be a symbolic link.
    return static_cast<long>((std::filesystem::copy_symlink(path, other), 0));
}

// planted: std::filesystem::create_directory
long Filesystem_create_directory(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Creates one level, so the parent must exist. It returns false if the directory is there
    // already, which is not treated as an error.
    return static_cast<long>(std::filesystem::create_directory(path));
}

// planted: std::filesystem::create_directories
long Filesystem_create_directories(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Creates missing parents as well. For a/b/c where only a exists, it makes b and then c; the
    // result is false when nothing had to be created.
    return static_cast<long>(std::filesystem::create_directories(path));
}

// planted: std::filesystem::create_directory_symlink
long Filesystem_create_directory_symlink(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // The first path is the target and the second the new link. POSIX makes no difference between
    // links to files and to directories, but the library has a separate function, and so a
    // separate symbol, for this.
    return static_cast<long>((std::filesystem::create_directory_symlink(path, other), 0));
}

// planted: std::filesystem::create_symlink
long Filesystem_create_symlink(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Uses the same order, target and then new link. The target need not exist, because it is only
    // stored in the link.
    return static_cast<long>((std::filesystem::create_symlink(path, other), 0));
}

// planted: std::filesystem::create_hard_link
long Filesystem_create_hard_link(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Here the target must exist, unlike for a symbolic link, and both names must lie on one file
    // system. Afterwards either name stands for the same file.
    return static_cast<long>((std::filesystem::create_hard_link(path, other), 0));
}

// planted: std::filesystem::resize_file
long Filesystem_resize_file(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // Size 0 empties the file; a larger size than the present one would extend it with zeros. The
    // file has to exist, since this call creates nothing.
    return static_cast<long>((std::filesystem::resize_file(path, 0), 0));
}

// planted: std::filesystem::permissions
long Filesystem_permissions(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // The default is to replace the permissions, not to add to them, so the owner gets read, write
    // and execute and the group and others lose what they had.
    return static_cast<long>((std::filesystem::permissions(path, std::filesystem::perms::owner_all), 0));
}

// planted: std::filesystem::last_write_time
long Filesystem_last_write_time(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // The second argument makes this the overload that sets the time; with the path alone the same
    // name only reads it. A default-made time is the file clock's epoch, not the present moment.
    return static_cast<long>((std::filesystem::last_write_time(path, std::filesystem::file_time_type()), 0));
}

// planted: std::filesystem::current_path
long Filesystem_current_path(const std::filesystem::path &path, const std::filesystem::path &other)
{
    (void)other;
    // With an argument this changes the working directory of the whole process, and with it the
    // meaning of relative paths and of AT_FDCWD in the forms above. The version without an
    // argument only reads it.
    return static_cast<long>((std::filesystem::current_path(path), 0));
}

} // namespace planted
