# Forwarded command lines, parsed and acted on by the shell's application object.
add_executable(fuzz_command_line CommandLineFuzz.cpp
  ${PROJECT_SOURCE_DIR}/shell/CommandLine.cpp
  ${PROJECT_SOURCE_DIR}/shell/TraceTargets.cpp)
target_compile_options(fuzz_command_line PRIVATE ${fuzz_flags})
target_link_options(fuzz_command_line PRIVATE ${fuzz_flags})
target_link_libraries(fuzz_command_line PRIVATE trelinapp tavra_static)
