# Writes the list of functions our programs and libraries run from the shell's start
# to its still home page, which the linker places together (TrelinFootprint.cmake).
#   valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file=<profile> build/Trelin
#   (home page in sight and still: callgrind_control -d, then stop it)
#   cmake "-DPROFILE=<profile>.1;<another>.1" -P cmake/StartupFunctions.cmake
# What runs differs a little from one start to the next (timers, the threads' order):
# the list is the union of the profiles given. In a profile, objects and function
# names are numbered at their first mention, after which a line may give the number
# alone.
if(NOT PROFILE)
  message(FATAL_ERROR "usage: cmake -DPROFILE=<callgrind profile> [-DOUTPUT=<list>] -P StartupFunctions.cmake")
endif()
if(NOT OUTPUT)
  set(OUTPUT ${CMAKE_CURRENT_LIST_DIR}/StartupFunctions.txt)
endif()
set(ours "/(Trelin|libtavra\\.so|libtrelinplatform\\.so)$")
set(found "")
set(index 0)
foreach(profile IN LISTS PROFILE)
  math(EXPR index "${index} + 1")
  file(STRINGS ${profile} lines REGEX "^c?(ob|fn)=\\([0-9]+\\)")
  set(current_ours OFF)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(c?)(ob|fn)=\\(([0-9]+)\\)( (.*))?$")
      continue()
    endif()
    set(called "${CMAKE_MATCH_1}")
    set(kind "${CMAKE_MATCH_2}")
    set(id "${CMAKE_MATCH_3}")
    if(CMAKE_MATCH_4)
      set(${kind}_${index}_${id} "${CMAKE_MATCH_5}")
    endif()
    if(called)
      continue()
    endif()
    if(kind STREQUAL "ob")
      if("${ob_${index}_${id}}" MATCHES "${ours}")
        set(current_ours ON)
      else()
        set(current_ours OFF)
      endif()
    elseif(current_ours)
      # A recursion cycle's copies are named name'2, name'3, ...
      string(REGEX REPLACE "'[0-9]+$" "" name "${fn_${index}_${id}}")
      if(NOT name MATCHES "^0x" AND NOT DEFINED seen_${name})
        set(seen_${name} ON)
        string(APPEND found "${name}\n")
      endif()
    endif()
  endforeach()
endforeach()
file(WRITE ${OUTPUT} "${found}")

