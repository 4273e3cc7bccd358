# Fails when a file is read outside the platform's one door to files. Anything in
# the device root or the runtime folder may have been put there by someone else: a
# FIFO that holds its reader, a file of gigabytes, a link out of the root. The door
# (platform/fs, with the owning descriptor of platform/io) checks the type, the
# size and where a link leads before a byte is read, so no other source of the tree
# opens a file itself, nor hands a path to a library that opens it (a sound, video
# or picture loader), but the few named below with their reasons. A library is
# given the descriptor or the bytes the door read.
#   cmake -DSOURCE_DIR=<tree> -P CheckFileReaders.cmake
include(${CMAKE_CURRENT_LIST_DIR}/CheckReport.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(doors "platform/fs/" "platform/io/")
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
  # The tag reader opens by path only; the song was opened and checked by the door
  # a moment before (SongProbe: a regular file inside the root, within its bound).
  "platform/commands/sonorel-engine/EngineLibrary.cpp" "FileRef")
set(checked platform foundation tavra shell services listsources caps operators swig today activator)

# A call of the C functions (plain, "::" or "std::"), not a member's (".open(",
# "->open(", "Store::open(") nor a name that merely ends so ("Reopen(").
set(patterns
  "(^|[^A-Za-z0-9_.>:])((std)?::)?(open|open64|openat|openat2|creat|fopen|freopen)[ \t]*\\("
  "(^|[^A-Za-z0-9_])(std::)?(o|i)?fstream[ \t]+[A-Za-z_]"
  # Libraries that open a path themselves.
  "(^|[^A-Za-z0-9_])(SDL_)?RWFromFile[ \t]*\\("
  "(^|[^A-Za-z0-9_])SDL_LoadWAV[ \t]*\\("
  "(^|[^A-Za-z0-9_])avformat_open_input[ \t]*\\("
  "(^|[^A-Za-z0-9_])sf_open[ \t]*\\("
  "(^|[^A-Za-z0-9_])FreeImage_(Load|GetFileType)U?[ \t]*\\("
  "(^|[^A-Za-z0-9_])luaL_loadfile[ \t]*\\("
  "(^|[^A-Za-z0-9_])TagLib::FileRef[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({]")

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

set(failures)
foreach(dir ${checked})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
    ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.c ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
    starts_with_any("${rel}" "${doors}" in_door)
    if(in_door)
      continue()
    endif()
    file(STRINGS ${source} lines REGEX "open|stream|RWFrom|LoadWAV|FreeImage_|loadfile|FileRef")
    foreach(line ${lines})
      # What a comment says is not a call.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      string(STRIP "${code}" code)
      # A class's own member named so ("bool open(...)") is declared, not called.
      if(code MATCHES "^((virtual|static|inline)[ \t]+)*(bool|void|int)[ \t]+open[ \t]*\\(")
        continue()
      endif()
      foreach(pattern ${patterns})
        if(code MATCHES "${pattern}")
          allowed_call("${rel}" "${code}" fine)
          if(NOT fine)
            list(APPEND failures "${rel}: ${code}  (read files through platform/fs)")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

trelin_check_report("${failures}" "files read outside the one door"
  "every file of the device is read through the one door")
