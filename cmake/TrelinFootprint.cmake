# What our programs and libraries cost in resident pages. The kernel maps a file's
# pages in blocks of 64 KiB around each page touched, so code run at start that lies
# scattered over the whole text keeps nearly all of the text resident.
#  - Each function and object in a section of its own, and the linker drops the
#    sections nothing reaches.
#  - The linker keeps the compiler's groups together (static initialisers, code it
#    judged cold such as throw and error paths) instead of leaving each beside its
#    object's other code.
#  - The functions the shell runs from its start to the still home page
#    (StartupFunctions.txt, written by StartupFunctions.cmake from a profile) come
#    first in the text of the shell and of the two libraries, together. A function
#    the list does not name (new since the profile) only costs that it lies elsewhere.
option(TRELIN_GC_SECTIONS "Drop unreferenced functions and data at link time" ON)
if(TRELIN_GC_SECTIONS)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()

set(TRELIN_STARTUP_FUNCTIONS ${CMAKE_CURRENT_LIST_DIR}/StartupFunctions.txt)
if(TRELIN_USE_LLD AND TRELIN_LLD_PROGRAM)
  add_link_options(-Wl,-z,keep-text-section-prefix)
endif()
if(TRELIN_USE_LLD AND TRELIN_LLD_PROGRAM AND TRELIN_GC_SECTIONS)
  set(TRELIN_STARTUP_ORDER_APPLIES ON)
else()
  set(TRELIN_STARTUP_ORDER_APPLIES OFF)
endif()

# The start-up functions first in the target's text (the LLVM linker only; the list
# names functions, so it needs each in a section of its own).
function(trelin_startup_order target)
  if(TRELIN_STARTUP_ORDER_APPLIES)
    target_link_options(${target} PRIVATE
      -Wl,--symbol-ordering-file=${TRELIN_STARTUP_FUNCTIONS} -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TRELIN_STARTUP_FUNCTIONS})
  endif()
endfunction()
