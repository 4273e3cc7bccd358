# Outside libraries that the operator editions load from the device's \Windows
# folder, as stand-ins of our own: the three ticker libraries (tools/ticker/) and
# the radio interface library (platform/phone/standins/). Tests copy them into
# their device roots; the bundled content links them there.
add_library(varnodcddll SHARED ${PROJECT_SOURCE_DIR}/tools/ticker/VarnodTicker.cpp)
add_library(mProRssInterface SHARED ${PROJECT_SOURCE_DIR}/tools/ticker/ZevTicker.cpp)
add_library(coastticker SHARED ${PROJECT_SOURCE_DIR}/tools/ticker/CoastTicker.cpp)
foreach(library varnodcddll mProRssInterface coastticker)
  set_target_properties(${library} PROPERTIES CXX_VISIBILITY_PRESET hidden)
endforeach()
# One target builds every library of our own that operator editions load (the
# Ambrel ones come from TrelinOperators.cmake, included first).
add_dependencies(operator-libraries varnodcddll mProRssInterface coastticker)

# The radio interface library answers from the emulated SIM, which the platform keeps.
add_library(ril SHARED ${PROJECT_SOURCE_DIR}/platform/phone/standins/RilLibrary.cpp)
set_target_properties(ril PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_link_libraries(ril PRIVATE trelinplatform Threads::Threads)
add_dependencies(operator-libraries ril)
