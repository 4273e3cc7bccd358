# The home screen loads the real plug-in and its companion library from the device
# root, where the tests link them; trelin-device switches the item off from outside.
add_dependencies(${name} TrelinToday TrelinDesktop trelin-device)
target_compile_definitions(${name} PRIVATE
  TRELIN_PLUGIN_LIBRARY="$<TARGET_FILE:TrelinToday>"
  TRELIN_DESKTOP_LIBRARY="$<TARGET_FILE:TrelinDesktop>"
  TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
# Image files for the loader's tests are written with zlib.
target_link_libraries(${name} PRIVATE ZLIB::ZLIB)
