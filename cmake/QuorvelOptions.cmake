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

# A driver library: built with the ".dll" suffix on every platform, since drivers are discovered
# as "*.dll" files, and on Windows exporting undecorated stdcall names (DISPLAYDLL_Init rather
# than _DISPLAYDLL_Init@16), which is what the loader looks up.
function(quorvel_add_driver target)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;DEFINITIONS;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE quorvel::contract quorvel::driver_common quorvel::options
                        ${ARG_LIBRARIES})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".dll"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  if(MINGW)
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
endfunction()
