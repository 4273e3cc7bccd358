# Our own builds of the operator edition's outside libraries, for the tests and the
# bundled content: the shell loads them from the device's \Windows folder.
add_library(AmbrelDownloads SHARED ${PROJECT_SOURCE_DIR}/tools/operators/AmbrelDownloads.cpp)
add_library(nbAmbrelPhotoAPI SHARED ${PROJECT_SOURCE_DIR}/tools/operators/nbAmbrelPhotoAPI.cpp)
foreach(library AmbrelDownloads nbAmbrelPhotoAPI)
  set_target_properties(${library} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${library} PRIVATE trelinplatform)
endforeach()
add_custom_target(operator-libraries DEPENDS AmbrelDownloads nbAmbrelPhotoAPI)
