# Fails when a file is opened, made, removed, renamed or loaded outside the
# platform's one door to files, naming each source and line. Anything in the device
# root or the runtime folder may have been put there by someone else: a FIFO that
# holds its reader, a file of gigabytes, a link out of the root, a folder linked
# out. The door (platform/fs, with the owning descriptor of platform/io) checks the
# type, the size and where a link leads before a byte is read, writes, makes and
# removes through no link, and hands a loader the descriptor it checked, so:
#   - no other source of the tree opens a file itself (in any of the C, stream or
#     library forms below), makes a temporary file, makes, removes, links or
#     renames a file or folder (the C calls or std::filesystem's), loads a library
#     by its name, nor hands a path to a library that opens it (a sound, font, tag,
#     video, picture or script loader), but the few named below with their
#     reasons; a library is given the descriptor or the bytes the door read;
#   - SQLite opens a database file only in platform/sql/PrivateStore.cpp, the store
#     door, which makes a store with no link followed and reads one that is only
#     read from the door's descriptor.
# A macro that stands for one of these calls ("#define OPEN std::fopen") counts as
# the call, and a call may put its "(" on the next line: each line is read joined
# with the next, and named by the line the call starts on.
# One walk of the tree makes both checks.
#   cmake -DSOURCE_DIR=<tree> -P CheckFileReaders.cmake
cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/CheckReport.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(doors "platform/fs/" "platform/io/")
set(store_door "platform/sql/PrivateStore.cpp")
# Each entry: a source, then what its line may call, and why.
set(allowed
  # The store door: makes a store O_EXCL | O_NOFOLLOW in a folder reached without a link.
  "platform/sql/PrivateStore.cpp" "openat"
  # Writes crash dumps from a signal handler, where nothing may allocate; it makes
  # its files with O_EXCL | O_NOFOLLOW in a folder opened with O_NOFOLLOW.
  "platform/debug/DumpFile.cpp" "open"
  # Read the kernel's own files under /proc, which nobody can plant anything in.
  "platform/process/ProcessHandle.cpp" "ifstream"
  "platform/script/FastAllocator.cpp" "ifstream"
  # The video reader's demuxer: it must be given only the descriptor the door opened
  # (its own I/O context; no protocol, manifest or second file).
  "platform/videodecode/VideoReader.cpp" "avformat_open_input"
  # Makes the crash dumps' folder from a signal handler, where nothing may allocate;
  # it is then opened with O_NOFOLLOW and must be the user's.
  "platform/debug/DumpFile.cpp" "mkdir"
  # Loads a library of the device only by the /proc name of the descriptor the door
  # checked, which names the open file itself.
  "platform/process/Module.cpp" "dlopen\\(ProcName\\("
  # The system's libraries by their sonames, through the system's search path only.
  "platform/library/SystemLibrary.cpp" "dlopen\\(soname"
  # The video decoder module, from the folder the platform library itself lies in.
  "platform/imagingkit/VideoModule.cpp" "dlopen\\(path"
  # A text's own member, removing characters.
  "foundation/BStringEdit.cpp" "remove\\([0-9]")
set(checked platform foundation tavra shell services listsources caps operators swig today activator)

# Each entry: a form that opens, makes, removes, renames or loads a file, then what
# to do instead. A call of the C functions is plain, "::" or "std::", not a
# member's (".open(", "->open(", "Store::open(") nor a name that merely ends so
# ("Reopen(").
set(c_call "(^|[^A-Za-z0-9_.>:])((std)?::)?")
set(fs_call "(^|[^A-Za-z0-9_])((std::)?filesystem|fs)::")
set(forms
  "${c_call}(open|open64|openat|openat2|creat|fopen|fopen64|freopen|tmpfile|tmpfile64)[ \t]*\\("
  "open files through platform/fs"
  "${c_call}(mkstemp|mkstemps|mkostemp|mkostemps|mkdtemp)[ \t]*\\("
  "make files through platform/fs (ReplacementFile, UnnamedReplacementFile)"
  "${c_call}(remove|unlink|unlinkat|rmdir|rename|renameat|renameat2|mkdir|mkdirat|symlink|symlinkat|link|linkat|mkfifo|mkfifoat|mknod|mknodat)[ \t]*\\("
  "make, remove and rename through platform/fs (DeleteFile, RemoveFolder, MoveFile, CreateFolder, MakeFoldersInDeviceRoot)"
  "${fs_call}(remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|create_directories|create_directory_symlink|create_symlink|create_hard_link|resize_file)[ \t]*\\("
  "make, remove and rename through platform/fs (DeleteFile, RemoveFolder, MoveFile, CreateFolder, MakeFoldersInDeviceRoot)"
  "${c_call}(dlopen|dlmopen)[ \t]*\\("
  "load libraries through platform/process/Module, from the descriptor the door checked"
  # A file stream by name ("std::ifstream in(p)"), made and kept ("= std::ifstream(p)",
  # "std::ifstream{p}"), whatever its direction.
  "(^|[^A-Za-z0-9_])(std::)?(o|i)?fstream([ \t]+[A-Za-z_]|[ \t]*[({])"
  "open files through platform/fs"
  "(^|[^A-Za-z0-9_])sqlite3_open[a-z0-9_]*[ \t]*\\("
  "open SQLite stores through platform/sql/PrivateStore"
  # Libraries that open a path themselves.
  "(^|[^A-Za-z0-9_])(SDL_)?RWFromFile[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  "(^|[^A-Za-z0-9_])SDL_LoadWAV[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  "(^|[^A-Za-z0-9_])avformat_open_input[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  "(^|[^A-Za-z0-9_])sf_open[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  "(^|[^A-Za-z0-9_])FreeImage_(Load|GetFileType)U?[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  "(^|[^A-Za-z0-9_])luaL_(loadfile|loadfilex|dofile)[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  "(^|[^A-Za-z0-9_])FT_New_Face[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  "(^|[^A-Za-z0-9_])gzopen(64)?[ \t]*\\("
  "give the library the bytes or the descriptor platform/fs read"
  # A tag reader made from a name, not from a stream ("&stream").
  "(^|[^A-Za-z0-9_])TagLib::([A-Za-z0-9_]+::)*(FileRef|File)([ \t]+[A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({][ \t]*[^&) \t]"
  "give the library the bytes or the descriptor platform/fs read")
# A macro that stands for a call: "#define NAME" (with its parameters), then a body
# that names a form's function (the form without its "(" and with its name ended).
set(macro_head "^#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*(\\([^)]*\\))?[ \t].*")
# What a line must hold to be looked at more closely (with the next): a call split
# over two lines names its function on the first.
set(words "open|stream|RWFrom|LoadWAV|FreeImage_|FT_New_Face|TagLib|luaL_|remove|unlink|rmdir|rename|mkdir|mkstemp|mkostemp|mkdtemp|tmpfile|link|mkfifo|mknod|::copy|create_d|create_sym|create_hard|resize_file")

function(starts_with_any path prefixes out)
  set(found FALSE)
  foreach(prefix ${prefixes})
    string(FIND "${path}" "${prefix}" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether the line of `rel` is one the table above allows.
function(allowed_call rel code out)
  set(found FALSE)
  list(LENGTH allowed count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET allowed ${index} source)
    list(GET allowed ${next} call)
    if(rel STREQUAL source AND code MATCHES "${call}")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

list(LENGTH forms form_count)
math(EXPR last_form "${form_count} - 1")

# Looks at line `number` of `rel` (`line`), joined with the one after it (`next`),
# and adds what it finds to `failures`.
function(look_at rel number line next)
  string(STRIP "${line}" code)
  string(STRIP "${next}" after)
  set(joined "${code} ${after}")
  # A class's own member named so ("bool open(...)") is declared, not called.
  if(code MATCHES "^((virtual|static|inline)[ \t]+)*(bool|void|int)[ \t]+(open|remove|rename|unlink|link)[ \t]*\\(")
    return()
  endif()
  set(macro FALSE)
  if(code MATCHES "${macro_head}")
    set(macro TRUE)
  endif()
  set(found "${failures}")
  foreach(index RANGE 0 ${last_form} 2)
    list(GET forms ${index} pattern)
    set(shown)
    if(joined MATCHES "${pattern}")
      if(code MATCHES "${pattern}")
        set(shown "${code}")
      elseif(NOT after MATCHES "${pattern}")
        set(shown "${joined}")
      endif()
    endif()
    if(NOT shown AND macro)
      # The form as a macro's body names it: without its "(", its name ended.
      string(REPLACE "[ \t]*\\(" "([^A-Za-z0-9_]|$)" named "${pattern}")
      if(code MATCHES "${named}")
        set(shown "${code}")
      endif()
    endif()
    if(NOT shown)
      continue()
    endif()
    # std::remove over a range (its arguments are iterators) is the algorithm.
    if(shown MATCHES "(^|[^A-Za-z0-9_])remove[ \t]*\\([^)]*(begin|end)[ \t]*\\(")
      continue()
    endif()
    math(EXPR next_index "${index} + 1")
    list(GET forms ${next_index} instead)
    if(pattern MATCHES "sqlite3_open")
      set(fine FALSE)
      if(rel STREQUAL store_door)
        set(fine TRUE)
      endif()
    else()
      allowed_call("${rel}" "${shown}" fine)
    endif()
    if(NOT fine)
      list(APPEND found "${rel}:${number}: ${shown}  (${instead})")
    endif()
    break()
  endforeach()
  set(failures "${found}" PARENT_SCOPE)
endfunction()

set(failures)
foreach(dir ${checked})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
    ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.c ${SOURCE_DIR}/${dir}/*.cpp)
  list(SORT sources)
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
    starts_with_any("${rel}" "${doors}" in_door)
    if(in_door)
      continue()
    endif()
    file(READ ${source} content)
    if(NOT content MATCHES "${words}")
      continue()
    endif()
    # One list element per line, line numbers kept: the characters that a CMake
    # list gives a meaning of its own stand in for themselves meanwhile.
    string(REPLACE "\\" "<bs>" content "${content}")
    string(REPLACE ";" "<sc>" content "${content}")
    string(REPLACE "[" "<lb>" content "${content}")
    string(REPLACE "]" "<rb>" content "${content}")
    # What a string or a comment says is not a call: each is emptied (a string
    # within its line).
    string(REPLACE "<bs><bs>" "" content "${content}")
    string(REPLACE "<bs>\"" "" content "${content}")
    string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" content "${content}")
    string(REGEX REPLACE "//[^\n]*" "" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    # Each line is looked at with the one after it, so it is looked at once that
    # one is read (and the last with nothing after it).
    set(number 0)
    set(previous "")
    foreach(line IN LISTS lines)
      if(number GREATER 0 AND previous MATCHES "${words}")
        look_at("${rel}" ${number} "${previous}" "${line}")
      endif()
      set(previous "${line}")
      math(EXPR number "${number} + 1")
    endforeach()
    if(number GREATER 0 AND previous MATCHES "${words}")
      look_at("${rel}" ${number} "${previous}" "")
    endif()
  endforeach()
endforeach()

# The characters that stood in for themselves, back (a list's ";" escaped).
string(REPLACE "<bs>" "\\" failures "${failures}")
string(REPLACE "<sc>" "\;" failures "${failures}")
string(REPLACE "<lb>" "[" failures "${failures}")
string(REPLACE "<rb>" "]" failures "${failures}")
trelin_check_report("${failures}" "files opened, made, removed or loaded outside the one door"
  "every file of the device is opened, made, removed and loaded through the one door")
