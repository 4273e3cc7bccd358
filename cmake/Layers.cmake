# The layers of the tree, lowest first, and what each folder may include besides
# itself. A source belongs to the longest folder (or file) of the table that holds
# it; an include is allowed when its path starts with one of the entries listed for
# that folder. Folders not in the table are not checked (tests, benchmarks, tools).
#
#   platform < foundation < tavra < services (common, database below the rest)
#   < listsources < shell < swig (script modules) < shell/main.cpp (the entry)
#
# Each line: "<folder or file>: <allowed> <allowed> ...".
set(trelin_layers
  "platform: platform"
  # The window layer is under the shell library's desktop pieces: they attach
  # through Desktop::SetCreatedHook.
  "platform/window: platform/window platform/text platform/process platform/debug platform/clock platform/fs platform/sanitizer"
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
  "caps: platform foundation tavra/include services listsources caps"
  "operators: platform foundation tavra/include services listsources operators"
  # The shell pushes its own objects through the engine's script module.
  "shell: platform foundation tavra/include tavra/swig/tavraluabindings.h services listsources shell"
  "swig: platform foundation tavra/include tavra/swig/tavraluabindings.h services listsources operators shell swig"
  # The entry hands the shell the script modules' table.
  "shell/main.cpp: platform foundation shell swig"
  # The home screen's item and its activator share the shell's keys, nothing else.
  "today: platform foundation shell/SharedKeys.h today"
  "activator: platform foundation shell/SharedKeys.h activator")
