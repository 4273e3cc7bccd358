# Fails when a file is opened outside the platform's one door to files, naming each
# source and line. Anything in the device root or the runtime folder may have been
# put there by someone else: a FIFO that holds its reader, a file of gigabytes, a
# link out of the root. The door (platform/fs, with the owning descriptor of
# platform/io) checks the type, the size and where a link leads before a byte is
# read, and writes through no link, so:
#   - no other source of the tree opens a file itself (in any of the C, stream or
#     library forms below), nor hands a path to a library that opens it (a sound,
#     font, tag, video, picture or script loader), but the few named below with
#     their reasons; a library is given the descriptor or the bytes the door read;
#   - SQLite opens a database file only in platform/sql/PrivateStore.cpp, the store
#     door, which makes a store with no link followed and reads one that is only
#     read from the door's descriptor.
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
  "platform/videodecode/VideoReader.cpp" "avformat_open_input")
set(checked platform foundation tavra shell services listsources caps operators swig today activator)

# Each entry: a form that opens a file, then what to do instead. A call of the C
# functions is plain, "::" or "std::", not a member's (".open(", "->open(",
# "Store::open(") nor a name that merely ends so ("Reopen(").
set(forms
  "(^|[^A-Za-z0-9_.>:])((std)?::)?(open|open64|openat|openat2|creat|fopen|fopen64|freopen)[ \t]*\\("
  "open files through platform/fs"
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
# What a line must hold to be looked at more closely.
set(words "open|stream|RWFrom|LoadWAV|FreeImage_|file|FT_New_Face|TagLib")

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
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "${words}")
        continue()
      endif()
      # What a comment says is not a call.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      string(STRIP "${code}" code)
      # A class's own member named so ("bool open(...)") is declared, not called.
      if(code MATCHES "^((virtual|static|inline)[ \t]+)*(bool|void|int)[ \t]+open[ \t]*\\(")
        continue()
      endif()
      foreach(index RANGE 0 ${last_form} 2)
        list(GET forms ${index} pattern)
        if(code MATCHES "${pattern}")
          math(EXPR next "${index} + 1")
          list(GET forms ${next} instead)
          if(pattern MATCHES "sqlite3_open")
            set(fine FALSE)
            if(rel STREQUAL store_door)
              set(fine TRUE)
            endif()
          else()
            allowed_call("${rel}" "${code}" fine)
          endif()
          if(NOT fine)
            string(REPLACE "<bs>" "\\" shown "${code}")
            string(REPLACE "<sc>" "\;" shown "${shown}")
            string(REPLACE "<lb>" "[" shown "${shown}")
            string(REPLACE "<rb>" "]" shown "${shown}")
            list(APPEND failures "${rel}:${number}: ${shown}  (${instead})")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

trelin_check_report("${failures}" "files opened outside the one door"
  "every file of the device is opened through the one door")
