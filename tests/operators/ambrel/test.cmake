# The operator services load our own builds of the operator's libraries from the
# test's device root; the test without them runs in a process of its own, since a
# library once bound stays for the process.
add_dependencies(${name} operator-libraries)
target_compile_definitions(${name} PRIVATE
  AMBREL_DOWNLOADS_LIBRARY="$<TARGET_FILE:AmbrelDownloads>"
  AMBREL_PHOTOS_LIBRARY="$<TARGET_FILE:nbAmbrelPhotoAPI>"
  TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set(alone "AmbrelWithoutLibraries.*")
