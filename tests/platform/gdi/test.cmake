# The fallback test renders a face's own missing-glyph box with FreeType to compare.
target_link_libraries(${name} PRIVATE PkgConfig::FREETYPE)
