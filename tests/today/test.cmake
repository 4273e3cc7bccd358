# The item starts the real activator, loads the real companion library and plays the
# demo player's stand-in; the shell is this test program under the name trelin.exe.
add_dependencies(${name} TrelinActivateToday TrelinDesktop vidora)
target_compile_definitions(${name} PRIVATE
  TRELIN_ACTIVATOR_PROGRAM="$<TARGET_FILE:TrelinActivateToday>"
  TRELIN_DESKTOP_LIBRARY="$<TARGET_FILE:TrelinDesktop>"
  TRELIN_DEMO_PROGRAM="$<TARGET_FILE:vidora>")
# The home screen as a user runs it: trelin-today-host, which starts the real Trelin,
# under an X server of the test's own (the shell's process helper starts the host as
# "the program"); pictures are read from its X server. Not in the thread sanitizer's
# build, whose program holds the item's own tests only (tests/CMakeLists.txt).
if(NOT TRELIN_SANITIZE_THREAD)
  # tools/run --home as a person starts it, on this build: it links and sets up what it
  # builds itself.
  add_dependencies(${name} home-screen Trelin trelin-screen trelin-device trelin-forecast-server Sonorel_eng
    Pictrove tmail operator-libraries)
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp)
  target_compile_definitions(${name} PRIVATE
    TRELIN_PROGRAM="$<TARGET_FILE:trelin-today-host>"
    TRELIN_RUN_TOOL="${PROJECT_SOURCE_DIR}/tools/run"
    TRELIN_RUN_BUILD_DIR="$<TARGET_FILE_DIR:trelin-today-host>"
    TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
    TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
    TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
  target_link_libraries(${name} PRIVATE X11::X11)
endif()
# Each test runs in a process of its own: the item is one per process, as on the
# phone, and its tests drive it through launches, closes and unloads that the next
# test must not inherit.
set(alone "")
foreach(source ${sources})
  file(STRINGS ${source} declarations REGEX "^TEST(_F)?\\(")
  foreach(declaration ${declarations})
    string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*" "\\2.\\3" test "${declaration}")
    list(APPEND alone ${test})
  endforeach()
endforeach()
