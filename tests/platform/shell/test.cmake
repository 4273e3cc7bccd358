# Reads the desktop's pixels back from the X server.
target_link_libraries(${name} PRIVATE PkgConfig::X11 PkgConfig::EGL PkgConfig::GLES1)
# The desktop's strips are checked around a page the engine draws.
target_link_libraries(${name} PRIVATE trelin_test_support)
