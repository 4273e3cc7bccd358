# Restriction texts of contact queries (script conditions reach the contact store's SQL).
add_executable(fuzz_contact_restriction RestrictionFuzz.cpp
  ${PROJECT_SOURCE_DIR}/platform/pim/Restriction.cpp
  ${PROJECT_SOURCE_DIR}/platform/pim/ContactSchema.cpp)
target_compile_options(fuzz_contact_restriction PRIVATE ${fuzz_flags})
target_link_options(fuzz_contact_restriction PRIVATE ${fuzz_flags})
