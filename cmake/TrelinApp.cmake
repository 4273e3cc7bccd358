# The shell program's code is static libraries, one per layer, so that tests link
# only the layer they test and a call upward fails to link:
#   trelincaps      caps/: the imaging-kit session the photo album renders through
#   trelinservices  services/ and listsources/: the device services and their records
#   trelinoperators operators/: the operator editions' services
#   trelinshell     shell/ without main.cpp: the application, window, pages, navigation
#   trelinscript    swig/: the script modules that bind shell, service and operator classes
# The program Trelin holds main alone, which hands the shell the script modules'
# table. The layering test (cmake/CheckLayering.cmake) keeps the includes one way.
# The libraries are compiled against the engine's headers but link no engine: the
# program links the engine library, tests link the engine's objects, and so each
# process has exactly one copy of the engine's singletons.
# Linked statically: the program keeps the few functions it calls, where the shared
# library kept its whole text resident (about 420 KiB) for one parse of the command line.
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options)
set(Boost_USE_STATIC_LIBS OFF)

function(trelin_layer_library name)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/shell/main\\.cpp$")
  if(NOT sources)
    set(empty ${CMAKE_BINARY_DIR}/${name}/empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC
    $<TARGET_PROPERTY:tavra_objects,INTERFACE_INCLUDE_DIRECTORIES>)
  target_include_directories(${name} SYSTEM PUBLIC
    $<TARGET_PROPERTY:PkgConfig::EGL,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:PkgConfig::GLES1,INTERFACE_INCLUDE_DIRECTORIES>
    ${FREEIMAGE_INCLUDE_DIR})
endfunction()

trelin_layer_library(trelincaps caps)
target_link_libraries(trelincaps PUBLIC lodrin trelinplatform)
trelin_layer_library(trelinservices services listsources)
target_link_libraries(trelinservices PUBLIC trelincaps lodrin trelinplatform Boost::boost)
trelin_layer_library(trelinoperators operators)
target_link_libraries(trelinoperators PUBLIC trelinservices)
trelin_layer_library(trelinshell shell)
# The shell's command line is parsed by Boost's option library.
target_link_libraries(trelinshell PUBLIC trelinservices Boost::program_options)
trelin_layer_library(trelinscript swig)
target_link_libraries(trelinscript PUBLIC trelinshell trelinoperators)

# All three, for programs that need the whole shell (benchmarks, fuzz targets).
add_library(trelinapp INTERFACE)
target_link_libraries(trelinapp INTERFACE trelinscript)

if(EXISTS ${PROJECT_SOURCE_DIR}/shell/main.cpp)
  add_executable(Trelin ${PROJECT_SOURCE_DIR}/shell/main.cpp)
  target_link_libraries(Trelin PRIVATE trelinscript tavra)
  trelin_startup_order(Trelin)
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
