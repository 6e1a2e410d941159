# quorvel_driver(<target> [SOURCES <file>...] [DEFINITIONS <definition>...]
#                [LIBRARIES <library>...] [OUTPUT_DIRECTORY <folder>])
#
# Makes <target> a driver the program lists and loads; with SOURCES it first adds <target> as a
# module library of them. The one function that makes a driver: this project's own drivers and
# fixtures are made with it, and the driver kit installs it (find_package(Quorvel)).
#
# A driver is a module named "<name>.dll" on every platform (the program lists "*.dll" files),
# exporting only its entry points; on Windows with undecorated stdcall names and the runtime
# linked in, so that it loads with nothing beside it.
function(quorvel_driver target)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;DEFINITIONS;LIBRARIES" ${ARGN})
  if(ARG_SOURCES)
    add_library(${target} MODULE ${ARG_SOURCES})
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".dll"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE Quorvel::contract ${ARG_LIBRARIES})
  if(ARG_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    message(FATAL_ERROR "quorvel_driver(${target}): drivers on Windows are 32-bit DLLs, as the "
                        "program that loads them is; configure a 32-bit build (for example "
                        "i686-w64-mingw32, or -A Win32 with Visual Studio).")
  endif()
  if(MINGW)
    target_link_options(${target} PRIVATE -Wl,--kill-at -static)
  elseif(MSVC)
    # The runtime linked in (this property needs policy CMP0091, CMake 3.15 or later). Visual
    # C++ decorates stdcall names: list the driver's entry points in a .def file to export them
    # undecorated.
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY
                 "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  else()
    # glibc never unloads a library with GNU unique symbols, which g++ gives many C++
    # libraries: without them a driver the program refused can be mended and chosen again.
    target_compile_options(${target} PRIVATE
      $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-fno-gnu-unique>)
  endif()
endfunction()
