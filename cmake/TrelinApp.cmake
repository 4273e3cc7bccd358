# The shell program's code (the shell, its services, list sources and script modules)
# is one static library, so that tests link it; the program Trelin holds main alone.
# It is compiled against the engine's headers but links no engine itself: the program
# links the engine library, tests link the engine's objects, and so each process has
# exactly one copy of the engine's singletons.
set(trelin_app_dirs shell services listsources caps operators swig)
set(trelin_app_sources)
foreach(dir ${trelin_app_dirs})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND trelin_app_sources ${found})
endforeach()
list(FILTER trelin_app_sources EXCLUDE REGEX "/shell/main\\.cpp$")
set(trelin_app_dir ${CMAKE_BINARY_DIR}/trelinapp)
if(NOT trelin_app_sources)
  file(WRITE ${trelin_app_dir}/empty.cpp "// no sources yet\n")
  set(trelin_app_sources ${trelin_app_dir}/empty.cpp)
endif()
add_library(trelinapp STATIC ${trelin_app_sources})
# The shell's command line is parsed by Boost's option library.
find_package(Boost 1.74 REQUIRED COMPONENTS program_options)
target_link_libraries(trelinapp PUBLIC lodrin trelinplatform Boost::boost Boost::program_options ZLIB::ZLIB)
target_include_directories(trelinapp PUBLIC
  $<TARGET_PROPERTY:tavra_objects,INTERFACE_INCLUDE_DIRECTORIES>)
target_include_directories(trelinapp SYSTEM PUBLIC
  $<TARGET_PROPERTY:PkgConfig::EGL,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::GLES1,INTERFACE_INCLUDE_DIRECTORIES>
  ${FREEIMAGE_INCLUDE_DIR})

if(EXISTS ${PROJECT_SOURCE_DIR}/shell/main.cpp)
  add_executable(Trelin ${PROJECT_SOURCE_DIR}/shell/main.cpp)
  target_link_libraries(Trelin PRIVATE trelinapp tavra)
endif()

# trelin-screen: a picture of the desktop window on the X display, and taps and keys
# sent to it; the run script and the tests that start Trelin as a process use it.
find_package(X11 REQUIRED)
add_executable(trelin-screen ${PROJECT_SOURCE_DIR}/tools/screen/trelin-screen.cpp)
target_link_libraries(trelin-screen PRIVATE X11::X11 X11::Xtst FreeImage::FreeImage)

# trelin-forecast-server: the weather server of the emulated phone, on loopback.
add_executable(trelin-forecast-server ${PROJECT_SOURCE_DIR}/tools/forecast-server/trelin-forecast-server.cpp)
target_link_libraries(trelin-forecast-server PRIVATE PkgConfig::HTTPLIB)
target_compile_definitions(trelin-forecast-server PRIVATE TRELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
