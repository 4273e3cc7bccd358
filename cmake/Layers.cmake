# The layers of the tree, lowest first, and what each folder may include besides
# itself. A source belongs to the longest folder (or file) of the table that holds
# it; an include is allowed when its path starts with one of the entries listed for
# that folder. Folders not in the table are not checked (tests, benchmarks, tools).
#
#   platform < foundation < tavra < services (common, database below the rest)
#   < listsources < shell < swig (script modules) < shell/main.cpp (the entry)
#
# Each line: "<folder or file>: <allowed> <allowed> ...".
#
# The platform's facilities are ranked, lowest first: each may include those ranked
# below it, none above, so they never include each other in a circle. The window
# facility is narrower still: the shell library's desktop pieces, above it, attach
# through Desktop::SetCreatedHook.
set(trelin_platform_ranks
  io compress library text debug fs sql cedb clock registry process power script sanitizer window
  display imaging gdi today pim sound phone net shell imagingkit media videodecode
  commands)
set(trelin_platform_layers "platform: platform")
set(below)
foreach(facility ${trelin_platform_ranks})
  if(facility STREQUAL "window")
    list(APPEND trelin_platform_layers
      "platform/window: platform/io platform/library platform/text platform/process platform/debug platform/clock platform/fs platform/sanitizer")
  else()
    list(JOIN below " " allowed)
    list(APPEND trelin_platform_layers "platform/${facility}: ${allowed}")
  endif()
  list(APPEND below platform/${facility})
endforeach()

set(trelin_layers
  ${trelin_platform_layers}
  "foundation: platform foundation"
  "tavra/include: platform foundation tavra/include"
  "tavra/src: platform foundation tavra/include tavra/src tavra/swig/tavraluabindings.h"
  "tavra/swig: platform foundation tavra/include tavra/swig"
  # Time and log lines, shared by every service and the shell.
  "services/common: platform foundation tavra/include services/common"
  "services/database: platform foundation tavra/include services/common services/database"
  "listsources: platform foundation tavra/include services/common services/database listsources"
  # The photo album renders through the imaging-kit session (caps/).
  "services: platform foundation tavra/include services listsources caps"
  "caps: platform foundation tavra/include caps"
  "operators: platform foundation tavra/include services listsources operators"
  # The shell pushes its own objects through the engine's script module.
  "shell: platform foundation tavra/include tavra/swig/tavraluabindings.h services listsources shell"
  "swig: platform foundation tavra/include tavra/swig/tavraluabindings.h services listsources operators shell swig"
  # The entry hands the shell the script modules' table.
  "shell/main.cpp: platform foundation shell swig"
  # The home screen's item and its activator share keys with the shell through the
  # foundation (foundation/SharedKeys.h), nothing else.
  "today: platform foundation today"
  "activator: platform foundation activator")
