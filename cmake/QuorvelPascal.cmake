# Free Pascal for the test drivers written in Pascal: Debian's fpc for a Linux build; for a 32-bit
# Windows build the i386-win32 cross compiler and its RTL units, which scripts/install-deps.sh
# builds from Debian's fpc-source into QUORVEL_FPC_WIN32_PREFIX (Free Pascal links Windows DLLs
# with its own linker). Missing, the configure stops, as it does for wine: a suite that silently
# lost its Pascal drivers would pass having proved nothing about them.
if(WIN32)
  set(QUORVEL_FPC_WIN32_PREFIX /opt/quorvel-fpc-win32 CACHE PATH
      "Where scripts/install-deps.sh installs the Free Pascal i386-win32 cross compiler")
  find_program(QUORVEL_FPC NAMES ppcross386 ppc386
               HINTS ${QUORVEL_FPC_WIN32_PREFIX}/bin)
  set(quorvel_fpc_units ${QUORVEL_FPC_WIN32_PREFIX}/units/i386-win32/rtl)
  if(QUORVEL_FPC AND EXISTS ${quorvel_fpc_units}/system.ppu)
    # Its own units alone, none of a configuration file's.
    set(QUORVEL_FPC_FLAGS -n -Twin32 -Pi386 -Fu${quorvel_fpc_units})
  else()
    set(QUORVEL_FPC_FLAGS -Twin32 -Pi386)
  endif()
  set(wanted "the Free Pascal i386-win32 cross compiler, built into ${QUORVEL_FPC_WIN32_PREFIX}")
else()
  find_program(QUORVEL_FPC fpc)
  set(QUORVEL_FPC_FLAGS -Cg)  # position-independent code, for a shared library
  set(wanted "Free Pascal (Debian's fp-compiler)")
endif()
if(NOT QUORVEL_FPC)
  message(FATAL_ERROR "The Pascal test drivers (drivers/testing/*.pas) need ${wanted}, which was "
                      "not found: install it (scripts/install-deps.sh) or configure with "
                      "-DQUORVEL_BUILD_TESTS=OFF.")
endif()
if(QUORVEL_WERROR)
  list(APPEND QUORVEL_FPC_FLAGS -Sew)
endif()

# quorvel_pascal_driver(<target> SOURCE <file.pas> [DEFINES <symbol>...]
#                       [OUTPUT_DIRECTORY <folder>])
#
# Builds the Pascal library <file.pas> as the driver "<target>.dll", as quorvel_driver() names a
# C or C++ one, with each symbol defined (-d) for its {$ifdef}s.
function(quorvel_pascal_driver target)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT_DIRECTORY" "DEFINES" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  endif()
  get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
  set(output ${ARG_OUTPUT_DIRECTORY}/${target}.dll)
  # Each driver's objects and the linker's files in a folder of its own: variants of one source
  # would otherwise share them.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}.fpc)
  list(TRANSFORM ARG_DEFINES PREPEND -d OUTPUT_VARIABLE defines)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work} ${ARG_OUTPUT_DIRECTORY}
    COMMAND ${QUORVEL_FPC} ${QUORVEL_FPC_FLAGS} -O2 -v0ew ${defines} -FU${work} -FE${work}
            -o${output} ${source}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${source}
    COMMENT "Building the Pascal driver ${target}.dll"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
