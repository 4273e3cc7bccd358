# Fails when a file is opened outside the platform's one door to files. Stores and
# the files of the runtime folder must never be written through a link planted at
# their place, nor waited on as a FIFO; the door (platform/fs, with the owning
# descriptor of platform/io, and platform/sql/PrivateStore.cpp for SQLite) is the
# one place that takes care of both, so:
#   - SQLite opens a database file only in platform/sql/PrivateStore.cpp, anywhere
#     in the tree;
#   - no other source of platform/ calls open, openat, creat, fopen or a file
#     stream itself, but the few named below with their reasons.
#   cmake -DSOURCE_DIR=<tree> -P CheckStoreDoor.cmake
include(${CMAKE_CURRENT_LIST_DIR}/CheckReport.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(sqlite_door "platform/sql/PrivateStore.cpp")
set(file_doors "platform/fs/" "platform/io/" "platform/sql/PrivateStore.cpp"
  # Writes crash dumps from a signal handler, where nothing may allocate; it makes
  # its files with O_EXCL | O_NOFOLLOW in a folder opened with O_NOFOLLOW.
  "platform/debug/DumpFile.cpp"
  # Read the kernel's own files under /proc, which nobody can plant anything in.
  "platform/process/ProcessHandle.cpp" "platform/script/FastAllocator.cpp")
set(checked platform foundation tavra shell services listsources caps operators swig today activator)

set(sqlite_pattern "sqlite3_open[a-z0-9_]*[ \t]*\\(")
# A call of the C functions (plain, "::" or "std::"), not a member's (".open(",
# "->open(", "Store::open(") nor a name that merely ends so ("Reopen(").
set(open_pattern "(^|[^A-Za-z0-9_.>:])((std)?::)?(open|open64|openat|openat2|creat|fopen|freopen)[ \t]*\\(")
set(stream_pattern "(^|[^A-Za-z0-9_])(std::)?(o|i)?fstream[ \t]+[A-Za-z_]")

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

set(failures)
foreach(dir ${checked})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
    ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.c ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
    starts_with_any("${rel}" "${file_doors}" in_file_door)
    file(STRINGS ${source} lines REGEX "open|fstream")
    foreach(line ${lines})
      # What a comment says is not a call.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      string(STRIP "${code}" code)
      if(code MATCHES "${sqlite_pattern}" AND NOT rel STREQUAL sqlite_door)
        list(APPEND failures "${rel}: ${code}  (open SQLite stores through platform/sql/PrivateStore)")
      elseif(dir STREQUAL "platform" AND NOT in_file_door AND
             (code MATCHES "${open_pattern}" OR code MATCHES "${stream_pattern}"))
        list(APPEND failures "${rel}: ${code}  (open files through platform/fs)")
      endif()
    endforeach()
  endforeach()
endforeach()

trelin_check_report("${failures}" "files opened outside the one door"
  "every store and runtime file is opened through the one door")
