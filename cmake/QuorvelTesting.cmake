# GoogleTest: the system package natively; for a cross build, compiled from the sources that
# Debian's googletest package ships, since no prebuilt Windows library exists.
if(CMAKE_CROSSCOMPILING)
  # The suites run under wine (found here so that its absence is told at once), through a script
  # that sets the project's own prefix up first (scripts/wine-run.sh; wine-display.sh for the
  # suites with windows).
  find_program(QUORVEL_WINE wine)
  if(NOT QUORVEL_WINE)
    message(FATAL_ERROR "The test suites of a Windows build run under wine, which was not found: "
                        "install it (scripts/install-deps.sh) or configure with "
                        "-DQUORVEL_BUILD_TESTS=OFF.")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
  set(QUORVEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${QUORVEL_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
  if(QUORVEL_UNOPTIMISED_TEST_CODE)
    foreach(library gtest gtest_main gmock gmock_main)
      target_compile_options(${library} PRIVATE -O0)
    endforeach()
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# One ctest entry per suite executable; under a cross build ctest runs it through the emulator
# (wine), so the same suites prove the real calling convention.
function(quorvel_add_test_suite target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock quorvel::options ${ARG_LIBRARIES})
  if(QUORVEL_UNOPTIMISED_TEST_CODE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
endfunction()
