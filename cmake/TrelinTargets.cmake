# Sources are picked up by folder so that adding a class pair needs no build edit.
function(trelin_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A library whose folder holds no source yet still needs one translation unit.
function(trelin_nonempty var)
  if(NOT ${var})
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(${var} ${empty} PARENT_SCOPE)
  endif()
endfunction()
