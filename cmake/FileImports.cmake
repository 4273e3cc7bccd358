# What cmake/CheckFileImports.cmake looks for in the built objects, and where each
# may be: the calls that open, make, remove, rename, change, map, load or start a
# file by its path, and the libraries' calls that take a path and open it
# themselves. Anything in the device root or the runtime folder may have been put
# there by someone else (a FIFO that holds its reader, a file of gigabytes, a link
# out of the root, a folder swapped for a link while it is walked), so only the
# door (platform/fs with the descriptor of platform/io) and the few files named
# below with their reasons make these calls; a library is given the descriptor or
# the bytes the door read.

# Each form: a regular expression over an imported symbol's demangled name, the
# form's name (what the allow table below names; "\\1", "\\2" take the name from
# the symbol), and what to do instead.
set(door "open, make, remove and rename through platform/fs (HostFile, ReplacementFile, DeleteFile, CreateFolder, MoveFile)")
set(given "give the library the bytes or the descriptor platform/fs read")
set(trelin_file_import_forms
  # Opening and making files and folders.
  "^(open|open64|__open_2|__open64_2)$" "open" "${door}"
  "^(openat|openat64|__openat_2|__openat64_2)$" "openat" "${door}"
  "^(creat|creat64)$" "creat" "${door}"
  "^(fopen|fopen64)$" "fopen" "${door}"
  "^(freopen|freopen64)$" "freopen" "${door}"
  "^(tmpfile|tmpfile64)$" "tmpfile" "make files through platform/fs (UnnamedReplacementFile)"
  "^(mkstemp|mkstemp64|mkstemps|mkstemps64|mkostemp|mkostemp64|mkostemps|mkostemps64)$" "mkstemp" "make files through platform/fs (ReplacementFile, UnnamedReplacementFile)"
  "^(mkdtemp|tmpnam|tmpnam_r|tempnam)$" "\\1" "make files and folders through platform/fs"
  "^(opendir)$" "opendir" "list folders through platform/fs, from the descriptor it walked to"
  # Removing, renaming, linking and making.
  "^(remove|unlink|unlinkat|rmdir|rename|renameat|renameat2|mkdir|mkdirat|symlink|symlinkat|link|linkat|mkfifo|mkfifoat|mknod|mknodat)$" "\\1" "${door}"
  # Changing a file by its path.
  "^(chmod|fchmodat|lchmod|chown|lchown|fchownat|utime|utimes|lutimes|utimensat|setxattr|lsetxattr|removexattr|lremovexattr)$" "\\1" "change a file on the descriptor platform/fs opened"
  "^(truncate|truncate64)$" "truncate" "cut a file on the descriptor platform/fs opened"
  # A mapping dies of SIGBUS when its file is cut under it.
  "^(mmap|mmap64)$" "mmap" "read a file through platform/fs: a mapping of a file someone else can cut is a SIGBUS"
  # Loading libraries and starting programs.
  "^(dlopen|dlmopen)$" "\\1" "load libraries through platform/process/Module, from the descriptor the door checked"
  "^(posix_spawn|posix_spawnp|execv|execve|execvp|execvpe|execl|execle|execlp|fexecve|execveat|system|popen)$" "\\1" "start programs through platform/process/Program, from the descriptor the door checked"
  # The standard library's file streams: a stream made or opened by a name (a C
  # string, a std::string; a std::filesystem::path comes to the C string inline),
  # narrow or wide. g++ inlines the stream's constructor and open into the file
  # buffer's open and imports that; clang imports the stream's constructor or open
  # itself, and the buffer's open by a std::string. One name for every spelling, so
  # that an allowance holds whichever compiler built the object.
  "^std::basic_filebuf<.*>::open\\(.*" "std::basic_filebuf::open" "open files through platform/fs"
  "^std::basic_(i|o|)fstream<.*>::basic_(i|o|)fstream\\((char const\\*|std::.*basic_string|std::filesystem).*" "std::basic_filebuf::open" "open files through platform/fs"
  "^std::basic_(i|o|)fstream<.*>::open\\((char const\\*|std::.*basic_string|std::filesystem).*" "std::basic_filebuf::open" "open files through platform/fs"
  # The file system calls (both compilers import the library's own members).
  "^std::filesystem::(__cxx11::)?(recursive_directory_iterator|directory_iterator)::(recursive_directory_iterator|directory_iterator)\\(std::filesystem.*" "std::filesystem::\\2" "list folders through platform/fs, from the descriptor it walked to"
  # What changes the file system (what only looks, status or file_size, is not a
  # file act: it reads no file's bytes and makes nothing).
  "^std::filesystem::(__cxx11::)?(remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|create_directories|create_directory_symlink|create_symlink|create_hard_link|resize_file|permissions)\\(.*" "std::filesystem::\\2" "${door}"
  "^std::filesystem::(__cxx11::)?(last_write_time)\\(std::filesystem::(__cxx11::)?path const&, std::chrono.*" "std::filesystem::\\2" "${door}"
  "^std::filesystem::(__cxx11::)?(current_path)\\(std::filesystem::(__cxx11::)?path const&.*" "std::filesystem::\\2" "${door}"
  # Libraries that open a path themselves.
  "^(sqlite3_open|sqlite3_open16|sqlite3_open_v2)$" "\\1" "open SQLite stores through platform/sql/PrivateStore"
  "^(sqlite3_load_extension|sqlite3_enable_load_extension)$" "\\1" "load no library into a store"
  "^(FT_New_Face|FT_Open_Face|FT_Attach_File)$" "\\1" "${given} (FT_New_Memory_Face, a stream of the descriptor)"
  "^(FcConfigAppFontAddFile|FcConfigAppFontAddDir|FcFreeTypeQuery|FcFileScan|FcDirScan|FcConfigParseAndLoad)$" "\\1" "${given}"
  "^(avformat_open_input|avio_open|avio_open2|avio_open_dir|av_file_map)$" "\\1" "${given} (an I/O context over the descriptor)"
  "^(SDL_RWFromFile|SDL_LoadFile|SDL_LoadObject)$" "\\1" "${given} (SDL_RWFromConstMem)"
  "^(FreeImage_Load|FreeImage_LoadU|FreeImage_GetFileType|FreeImage_GetFileTypeU|FreeImage_OpenMultiBitmap|FreeImage_Save|FreeImage_SaveU)$" "\\1" "${given} (FreeImage_OpenMemory)"
  "^(TIFFOpen|DGifOpenFileName|EGifOpenFileName)$" "\\1" "${given}"
  "^(gzopen|gzopen64)$" "gzopen" "${given} (the inflater of compress/)"
  "^(sf_open|sf_wchar_open)$" "\\1" "${given} (sf_open_fd)"
  # A tag reader made from a name opens the file itself (from a descriptor,
  # FileStream(int, bool), or a stream, it does not).
  "^TagLib::([A-Za-z0-9]+::)?(FileRef|File|FileStream)::(FileRef|File|FileStream)\\((char const\\*|wchar_t const\\*|TagLib::FileName).*" "TagLib::\\2" "${given} (a FileStream of the descriptor)"
  # A script's own way to files: loadfile and dofile by path, the io and os
  # libraries, package.loadlib.
  "^(luaL_loadfile|luaL_openlibs|luaopen_io|luaopen_os|luaopen_package|luaopen_base)$" "\\1" "load scripts through the script host, which reads them through platform/fs")

# Each entry: a form's name, a source (from the project root) that may import it,
# and why. A source is named only for a form it imports. "PENDING" entries are
# acts that are being moved into the door on other branches: each goes when its
# branch is in.
set(trelin_file_import_allowed
  # The door: every act below the device root, from a descriptor walked to with no
  # link followed, each file's type and size checked.
  "openat" "platform/fs/HostFile.cpp" "opens every file below the root, no link followed, its type and size checked"
  "mkdirat" "platform/fs/HostFile.cpp" "makes folders below the root in the folder it walked to"
  "unlinkat" "platform/fs/HostFile.cpp" "removes files and folders in the folder it walked to"
  "symlinkat" "platform/fs/HostFile.cpp" "makes the device's links in the folder it walked to"
  "renameat" "platform/fs/HostFile.cpp" "renames between the folders it walked to"
  "openat" "platform/fs/ReplacementFile.cpp" "makes a replacement O_EXCL beside its file, in the folder the door walked to"
  "renameat" "platform/fs/ReplacementFile.cpp" "puts a replacement in place within the folder it walked to"
  "unlinkat" "platform/fs/ReplacementFile.cpp" "removes a replacement it made, or a part file swept at start"
  "openat" "platform/fs/UnnamedReplacementFile.cpp" "makes an unnamed file (O_TMPFILE) in the folder the door walked to"
  "unlinkat" "platform/fs/UnnamedReplacementFile.cpp" "removes its own named stand-in where O_TMPFILE is missing"
  "linkat" "platform/fs/UnnamedReplacementFile.cpp" "gives the unnamed file its name from its descriptor"
  "renameat" "platform/fs/UnnamedReplacementFile.cpp" "puts the named file in place within the folder it walked to"
  "unlinkat" "platform/fs/RuntimeSocket.cpp" "removes a stale socket in the runtime folder it opened"
  "rmdir" "platform/fs/FileOperations.cpp" "a host path outside the device root only (the root's own go through RemoveFolderBelow)"
  "unlink" "platform/fs/FileOperations.cpp" "a host path outside the device root only, checked not a folder (the root's own go through RemoveBelow)"
  "rename" "platform/fs/FileOperations.cpp" "a host path outside the device root only (the root's own go through RenameBelow)"
  "mkdir" "platform/fs/DeviceRoot.cpp" "makes the device root's own path, before there is a root to walk"
  "std::filesystem::copy" "platform/fs/DeviceRoot.cpp" "fills a new device root from the bundled content of the build"
  "mkdir" "platform/fs/RuntimeFolder.cpp" "makes the user's private runtime folder, then checks it is the user's and closed"
  # The store door: a store made O_EXCL | O_NOFOLLOW in a folder reached without a
  # link; SQLite opens it by the /proc name of that descriptor.
  "openat" "platform/sql/PrivateStore.cpp" "makes a store O_EXCL | O_NOFOLLOW in the folder the door walked to"
  "fchmodat" "platform/sql/PrivateStore.cpp" "closes a store it just made to everyone else, in the folder it walked to"
  "sqlite3_open" "platform/sql/PrivateStore.cpp" "the store door: an in-memory store"
  "sqlite3_open_v2" "platform/sql/PrivateStore.cpp" "the store door: the store it made or checked, by its descriptor's name"
  "open" "platform/sql/DescriptorFiles.cpp" "a written store's shared index, in the host's shared memory folder (never the device root's, which a copy can cut under SQLite's mapping), O_NOFOLLOW, checked a regular file of ours"
  "unlink" "platform/sql/DescriptorFiles.cpp" "removes that shared index when SQLite's last connection to the store closes"
  # Crash dumps are written from a signal handler, where nothing may allocate: the
  # folder is made, then opened O_NOFOLLOW and must be the user's; files O_EXCL.
  "mkdir" "platform/debug/DumpFile.cpp" "makes the dumps' folder from a signal handler"
  "open" "platform/debug/DumpFile.cpp" "opens the dumps' folder O_NOFOLLOW | O_DIRECTORY from a signal handler"
  "openat" "platform/debug/DumpFile.cpp" "makes a dump O_EXCL | O_NOFOLLOW in that folder"
  # The kernel's own files under /proc, which nobody can plant anything in.
  "std::basic_filebuf::open" "platform/process/ProcessHandle.cpp" "reads /proc/<pid>/ files"
  "std::basic_filebuf::open" "platform/script/FastAllocator.cpp" "reads /proc/self/ files"
  # Libraries.
  "dlopen" "platform/process/Module.cpp" "loads a device library by the /proc name of the descriptor the door checked"
  "dlopen" "platform/library/SystemLibrary.cpp" "loads the system's libraries by soname, through the system's search path"
  "dlopen" "platform/imagingkit/VideoModule.cpp" "loads the video module from the folder the platform library lies in"
  "avformat_open_input" "platform/videodecode/VideoReader.cpp" "the demuxer, given only an I/O context over the door's descriptor"
  "FT_Open_Face" "platform/gdi/FontFile.cpp" "a face from a stream over the door's descriptor (FT_OPEN_STREAM)"
  "luaopen_base" "platform/script/Script.cpp" "the script library: ConfineToDevice then replaces dofile and loadfile with the host's"
  "luaopen_package" "platform/script/Script.cpp" "require: ConfineToDevice removes loadlib and the file searchers"
  # Listings of the user's private runtime folder (made 0700 and checked the user's
  # by RuntimeFolder), by path: only the sockets' names are read, each then reached
  # through RuntimeSocket. The door's listing is of the device root only.
  "opendir" "platform/power/PowerQueue.cpp" "the power queues' socket names in the runtime folder"
  "opendir" "platform/window/WindowServer.cpp" "the window servers' socket names in the runtime folder"
  # Memory that is no file's.
  "mmap" "platform/window/Desktop.cpp" "an anonymous mapping for the desktop's pixels"
  # The registry lock's generation: an unnamed memory file sealed against shrinking,
  # which nobody can cut, reached in a holder's /proc descriptor and checked sealed.
  "open" "platform/fs/SealedBlock.cpp" "opens a holder's sealed block by /proc/<pid>/fd/<n>, then checks its seals and size"
  "mmap" "platform/fs/SealedBlock.cpp" "maps the sealed block (it cannot shrink, so no SIGBUS)"
  # Programs.
  "posix_spawn" "platform/process/Program.cpp" "starts a program by the /proc name of the descriptor the door checked"
)
