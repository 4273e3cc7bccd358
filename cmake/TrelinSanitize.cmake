# Sanitizer and fuzzing builds instrument every target, so that the libraries the
# tests and fuzz targets run are the ones that are checked.
#   TRELIN_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer; any report
#     fails the program (no recovery).
#   TRELIN_SANITIZE_THREAD: ThreadSanitizer (not with the others); a report fails
#     the program.
#   TRELIN_BUILD_FUZZ (clang only): coverage for libFuzzer on every target, with
#     the sanitizers; the fuzz targets link the fuzzer's main.
if(TRELIN_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TRELIN_BUILD_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(TRELIN_SANITIZE ON CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Sanitizer builds compile at -O1 with line tables only: what the sanitizers'
# reports need (the optimisation they are tuned for, and file and line in every
# stack), at a good deal less build time than the release flags. g++ spells
# line tables -g1.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(trelin_sanitizer_build_flags -O1 -gline-tables-only)
else()
  set(trelin_sanitizer_build_flags -O1 -g1)
endif()

if(TRELIN_SANITIZE)
  set(trelin_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${trelin_sanitizers} ${trelin_sanitizer_build_flags})
  add_link_options(${trelin_sanitizers})
endif()

if(TRELIN_SANITIZE_THREAD)
  if(TRELIN_SANITIZE)
    message(FATAL_ERROR "TRELIN_SANITIZE_THREAD cannot be combined with TRELIN_SANITIZE or TRELIN_BUILD_FUZZ")
  endif()
  set(trelin_thread_sanitizer -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${trelin_thread_sanitizer} ${trelin_sanitizer_build_flags})
  add_link_options(${trelin_thread_sanitizer})
endif()
# Any sanitizer keeps the process allocator on the C allocator, which it watches.
if(TRELIN_SANITIZE OR TRELIN_SANITIZE_THREAD)
  set(TRELIN_ANY_SANITIZER ON)
else()
  set(TRELIN_ANY_SANITIZER OFF)
endif()
