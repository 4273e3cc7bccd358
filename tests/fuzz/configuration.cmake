# The configuration document's reader with the shell's object model behind it.
file(GLOB shell_object_model CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/shell/Configuration*.cpp)
add_executable(fuzz_configuration
  ConfigurationFuzz.cpp
  ${shell_object_model}
  ${PROJECT_SOURCE_DIR}/shell/ComponentReference.cpp
  ${PROJECT_SOURCE_DIR}/shell/Dialog.cpp
  ${PROJECT_SOURCE_DIR}/shell/DialogGroup.cpp
  ${PROJECT_SOURCE_DIR}/shell/DialogItem.cpp
  ${PROJECT_SOURCE_DIR}/shell/DialogManager.cpp
  ${PROJECT_SOURCE_DIR}/shell/DialogRequest.cpp
  ${PROJECT_SOURCE_DIR}/shell/IScriptGlobal.cpp
  ${PROJECT_SOURCE_DIR}/shell/Navigation.cpp
  ${PROJECT_SOURCE_DIR}/shell/Page.cpp
  ${PROJECT_SOURCE_DIR}/shell/PageGroup.cpp
  ${PROJECT_SOURCE_DIR}/shell/PreloadImage.cpp
  ${PROJECT_SOURCE_DIR}/shell/ProgramStart.cpp
  ${PROJECT_SOURCE_DIR}/shell/Request.cpp
  ${PROJECT_SOURCE_DIR}/shell/ShellHost.cpp
  ${PROJECT_SOURCE_DIR}/shell/ShellPath.cpp
  ${PROJECT_SOURCE_DIR}/shell/SimpleDialog.cpp
  ${PROJECT_SOURCE_DIR}/shell/UpdateHook.cpp)
target_compile_options(fuzz_configuration PRIVATE ${fuzz_flags})
target_link_options(fuzz_configuration PRIVATE ${fuzz_flags})
target_link_libraries(fuzz_configuration PRIVATE tavra_static lodrin trelinplatform Boost::boost)
