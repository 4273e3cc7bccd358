# The pointer tests move the real pointer of an X server of their own through XTEST.
target_link_libraries(${name} PRIVATE X11::X11 X11::Xtst)
# They open the desktop on that server, which goes with the test: the process's
# video must not outlive it into other tests.
set(alone "DesktopPointerTest.*;DesktopPaintTest.*")
