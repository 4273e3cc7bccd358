# The shell is started as a process with the programs next to it; pictures are
# read from its X server. The music and photo pages' test writes its pictures with FreeImage.
add_dependencies(${name} Trelin trelin-screen trelin-device tmail)
target_compile_definitions(${name} PRIVATE
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_COMPOSER_PROGRAM="$<TARGET_FILE:tmail>"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
# The stillness test counts frames by the X server's damage reports and moves
# the pointer through XTEST.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
# The message pages' tests read where Send put a message from the device's store.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
# Each test starts an X server and the shell: the longest program by far, run in
# shares side by side, each well inside the suite's 300 s an entry under the
# sanitizer's slower build. The longest tests, each as long as a share of ten others
# (their pages walked row by row, settled over and over, or waiting out a minute's
# turn), run as entries of their own: tests/TestCosts.cmake starts them first, and
# the shares left are even enough that none holds up the end of the run.
set(shards 24)
set(alone "ReusedRowTest.*" "ConversationMemoryProcessTest.*" "BundledLists/ListPageScrollTest.*"
  "ComposeKeepsProcessTest.*" "StillnessTest.*")
# The weather page's test runs the forecast server beside the shell.
add_dependencies(${name} trelin-forecast-server)
target_compile_definitions(${name} PRIVATE TRELIN_FORECAST_SERVER="$<TARGET_FILE:trelin-forecast-server>")
# The music and photo pages' test puts the music engine and the album's indexer into
# the device root (trelin-device install).
add_dependencies(${name} Sonorel_eng Pictrove)
target_compile_definitions(${name} PRIVATE TRELIN_BUILD_FOLDER="${CMAKE_BINARY_DIR}")
# The operator services page loads our own builds of the operator's libraries.
add_dependencies(${name} operator-libraries)
target_compile_definitions(${name} PRIVATE OPERATOR_LIBRARY_FOLDER="$<TARGET_FILE_DIR:AmbrelDownloads>")
# The photos page's test writes JPEGs of the exact structure it needs with libjpeg.
target_link_libraries(${name} PRIVATE PkgConfig::JPEG)
# The conversation test reads the device's message store as it is written.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
# The footprint test holds the start-up functions' placement to account where the
# build places them (the sanitizers' code is laid out as they make it).
if(TRELIN_STARTUP_ORDER_APPLIES AND NOT TRELIN_SANITIZE AND NOT TRELIN_SANITIZE_THREAD)
  target_compile_definitions(${name} PRIVATE TRELIN_STARTUP_ORDER_APPLIES=1)
else()
  target_compile_definitions(${name} PRIVATE TRELIN_STARTUP_ORDER_APPLIES=0)
endif()
