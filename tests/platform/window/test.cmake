# The pointer tests move the real pointer of an X server of their own through XTEST.
target_link_libraries(${name} PRIVATE X11::X11 X11::Xtst)
