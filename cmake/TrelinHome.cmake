# The home-screen entry: the plug-in TrelinToday (the shell's item on the phone's home
# screen) and the program TrelinActivateToday, with the pieces of the emulated phone
# they meet: the home-screen host trelin-today-host (its code is in the platform
# library), the companion library TrelinDesktop and the demo player's stand-in.

# The plug-in's code, also linked straight into its tests. It shares the guard pair
# and the item's key with the shell through the foundation's SharedKeys.
file(GLOB today_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/today/*.cpp)
list(FILTER today_sources EXCLUDE REGEX "/today/TodayExports\\.cpp$")
add_library(trelintoday STATIC ${today_sources})
set_target_properties(trelintoday PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(trelintoday PUBLIC lodrin trelinplatform)

# Only the entry points are exported; the home screen loads it with dlopen.
add_library(TrelinToday SHARED ${PROJECT_SOURCE_DIR}/today/TodayExports.cpp)
set_target_properties(TrelinToday PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(TrelinToday PRIVATE trelintoday)
target_link_options(TrelinToday PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL)

file(GLOB activator_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/activator/*.cpp)
list(FILTER activator_sources EXCLUDE REGEX "/activator/main\\.cpp$")
add_library(trelinactivator STATIC ${activator_sources})
target_link_libraries(trelinactivator PUBLIC lodrin trelinplatform)
add_executable(TrelinActivateToday ${PROJECT_SOURCE_DIR}/activator/main.cpp)
target_link_libraries(TrelinActivateToday PRIVATE trelinactivator)

add_executable(trelin-today-host ${PROJECT_SOURCE_DIR}/platform/today/host/main.cpp)
target_link_libraries(trelin-today-host PRIVATE trelinplatform)

add_library(TrelinDesktop SHARED ${PROJECT_SOURCE_DIR}/platform/today/standins/TrelinDesktop.cpp)
add_executable(vidora ${PROJECT_SOURCE_DIR}/platform/today/standins/vidora.cpp)
target_link_libraries(vidora PRIVATE trelinplatform)
# The phone's message composer: sends at once what the shell hands it.
add_executable(tmail ${PROJECT_SOURCE_DIR}/platform/pim/standins/tmail.cpp)
target_link_libraries(tmail PRIVATE trelinplatform)

# What the host links into the device root, built together.
add_custom_target(home-screen DEPENDS trelin-today-host TrelinToday TrelinActivateToday TrelinDesktop vidora tmail
  Sonorel_eng Pictrove)
if(TARGET Trelin)
  add_dependencies(home-screen Trelin)
endif()
