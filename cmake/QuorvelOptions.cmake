# Compiler settings shared by every target of the project.
add_library(quorvel_options INTERFACE)
add_library(quorvel::options ALIAS quorvel_options)

target_compile_options(quorvel_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow>
  # GCC 12 warns of overlapping copies inside std::string's own operator+ when it inlines at -O3
  # (a known false positive, gone in GCC 13).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
  $<$<AND:$<BOOL:${QUORVEL_WERROR}>,$<CXX_COMPILER_ID:GNU,Clang>>:-Werror>)

if(QUORVEL_SANITIZE)
  target_compile_options(quorvel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quorvel_options INTERFACE -fsanitize=address,undefined)
endif()

# Coverage for libFuzzer in all of the project's code; the fuzz targets link the fuzzer itself.
if(QUORVEL_BUILD_FUZZ)
  target_compile_options(quorvel_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
