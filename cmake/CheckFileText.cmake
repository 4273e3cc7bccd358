# What the symbol check (CheckFileImports.cmake) cannot see, read from the text:
# the acts on files that a symbol does not name.
#   - a system call made by its number (syscall(SYS_openat, ...)) imports only
#     syscall;
#   - SQL that opens another file (ATTACH, VACUUM INTO) goes through the same
#     sqlite3_prepare as every statement;
#   - curl's options that name a file (CURLOPT_CAINFO, CURLOPT_COOKIEJAR, ...) go
#     through the same curl_easy_setopt as every option.
# Each line of the checked sources (comments left out) is looked at alone; the few
# lines allowed are named below with their reasons.
#   cmake -DSOURCE_DIR=<tree> -P CheckFileText.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckReport.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(checked platform foundation tavra shell services listsources caps operators swig today activator)

# Each form: a regular expression over a line, and what to do instead.
set(forms
  "SYS_(open|openat|openat2|creat|unlink|unlinkat|rename|renameat|renameat2|mkdir|mkdirat|rmdir|symlink|symlinkat|link|linkat|chmod|fchmodat|truncate|mmap|execve|execveat|mknod|mknodat|name_to_handle_at|open_by_handle_at)([^A-Za-z0-9_]|$)"
  "make the call by its name, through platform/fs"
  "\"[^\"]*(ATTACH|attach|VACUUM[ \t]+INTO|vacuum[ \t]+into)[ \t]"
  "open stores through platform/sql/PrivateStore, one store a connection"
  "CURLOPT_(COOKIEFILE|COOKIEJAR|CAINFO|CAPATH|PROXY_CAINFO|PROXY_CAPATH|SSLCERT|SSLKEY|PROXY_SSLCERT|PROXY_SSLKEY|CRLFILE|PROXY_CRLFILE|ISSUERCERT|PROXY_ISSUERCERT|NETRC_FILE|ALTSVC|HSTS|RANDOM_FILE|EGDSOCKET|SSH_PUBLIC_KEYFILE|SSH_PRIVATE_KEYFILE|SSH_KNOWNHOSTS|UNIX_SOCKET_PATH|ABSTRACT_UNIX_SOCKET)([^A-Za-z0-9_]|$)"
  "give curl the bytes platform/fs read (CURLOPT_CAINFO_BLOB), or no file")
# Each entry: a source, what its line may say, and why.
set(allowed
  # The cookies of a transfer are kept in memory only: an empty name reads no file.
  "platform/net/TransferThread.cpp" "CURLOPT_COOKIEFILE, \"\"\\)"
  # The authorities a test sets up in its own scratch folder; the shell sets none.
  "platform/net/TransferThread.cpp" "CURLOPT_CAINFO, authorities\\.c_str\\(\\)\\)")

set(failures)
foreach(dir ${checked})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
    ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.c ${SOURCE_DIR}/${dir}/*.cpp)
  list(SORT sources)
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
    file(STRINGS ${source} lines REGEX "SYS_|ATTACH|attach|VACUUM|vacuum|CURLOPT_")
    if(NOT lines)
      continue()
    endif()
    # Numbered: every line, in order (file(STRINGS) keeps no numbers).
    file(READ ${source} content)
    string(REPLACE ";" "<sc>" content "${content}")
    string(REPLACE "[" "<lb>" content "${content}")
    string(REPLACE "]" "<rb>" content "${content}")
    string(REPLACE "\n" ";" content "${content}")
    set(number 0)
    foreach(line IN LISTS content)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "^[ \t]*//.*" "" code "${line}")
      string(REGEX REPLACE "[ \t]//[^\"]*$" "" code "${code}")
      list(LENGTH forms count)
      math(EXPR last "${count} - 1")
      foreach(at RANGE 0 ${last} 2)
        list(GET forms ${at} pattern)
        if(NOT code MATCHES "${pattern}")
          continue()
        endif()
        set(fine FALSE)
        list(LENGTH allowed allowed_count)
        math(EXPR allowed_last "${allowed_count} - 1")
        foreach(entry RANGE 0 ${allowed_last} 2)
          math(EXPR next "${entry} + 1")
          list(GET allowed ${entry} file)
          list(GET allowed ${next} text)
          if(rel STREQUAL file AND code MATCHES "${text}")
            set(fine TRUE)
          endif()
        endforeach()
        if(NOT fine)
          math(EXPR next "${at} + 1")
          list(GET forms ${next} instead)
          string(STRIP "${code}" shown)
          list(APPEND failures "${rel}:${number}: ${shown}  (${instead})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
string(REPLACE "<sc>" "\;" failures "${failures}")
string(REPLACE "<lb>" "[" failures "${failures}")
string(REPLACE "<rb>" "]" failures "${failures}")
trelin_check_report("${failures}" "file acts no symbol shows (system calls by number, SQL, curl's file options)"
  "no file act hides where the symbols cannot show it")
