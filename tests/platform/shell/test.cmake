# Reads the desktop's pixels back from the X server.
target_link_libraries(${name} PRIVATE PkgConfig::X11 PkgConfig::EGL PkgConfig::GLES1)
