# Every dependency outside the standard library is found here, once. The
# program itself needs none of them: a missing test or benchmark dependency
# leaves those targets out with a warning and never stops a build of kelvodrum.

# MPFR, the independent reference that the arithmetic tests and benchmark
# compare the extended arithmetic with. A cross build links the target's
# static libraries (libmpfr-dev and libgmp-dev for that architecture, which
# the toolchain's KELVODRUM_TARGET_PACKAGES folder holds unpacked), so the
# emulated tests need no foreign shared library at run time.
if(KELVODRUM_BUILD_TESTS OR KELVODRUM_BUILD_BENCHMARKS)
  if(CMAKE_CROSSCOMPILING)
    set(mpfr_names libmpfr.a)
    set(gmp_names libgmp.a)
  else()
    set(mpfr_names mpfr)
    set(gmp_names gmp)
  endif()
  find_path(KELVODRUM_MPFR_INCLUDE_DIR mpfr.h DOC "MPFR's header (libmpfr-dev)")
  find_path(KELVODRUM_GMP_INCLUDE_DIR gmp.h DOC "GMP's header, which MPFR's includes (libgmp-dev)")
  find_library(KELVODRUM_MPFR_LIBRARY NAMES ${mpfr_names} DOC "MPFR (libmpfr-dev)")
  find_library(KELVODRUM_GMP_LIBRARY NAMES ${gmp_names} DOC "GMP, which MPFR needs (libgmp-dev)")
  if(KELVODRUM_MPFR_INCLUDE_DIR AND KELVODRUM_GMP_INCLUDE_DIR AND KELVODRUM_MPFR_LIBRARY AND KELVODRUM_GMP_LIBRARY)
    add_library(kelvodrum_mpfr INTERFACE)
    target_include_directories(kelvodrum_mpfr SYSTEM INTERFACE ${KELVODRUM_MPFR_INCLUDE_DIR}
                                                               ${KELVODRUM_GMP_INCLUDE_DIR})
    target_link_libraries(kelvodrum_mpfr INTERFACE ${KELVODRUM_MPFR_LIBRARY} ${KELVODRUM_GMP_LIBRARY})
  endif()
endif()

set(kelvodrum_with_tests OFF)
# The end-to-end, terminal and package tests, which need libvterm and
# libfaketime for the machine that runs them.
set(kelvodrum_with_terminal_tests OFF)
if(KELVODRUM_BUILD_TESTS AND CMAKE_CROSSCOMPILING)
  # The installed GoogleTest libraries are for this machine: compile the
  # sources that libgtest-dev ships with the cross compiler instead. There is
  # no libvterm or libfaketime for the target, so only the unit tests are built.
  set(KELVODRUM_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
  if(NOT EXISTS ${KELVODRUM_GOOGLETEST_SOURCES}/CMakeLists.txt)
    message(WARNING "The tests are not built: no GoogleTest sources in ${KELVODRUM_GOOGLETEST_SOURCES} (libgtest-dev).")
  elseif(NOT TARGET kelvodrum_mpfr)
    message(WARNING "The tests are not built: no static MPFR and GMP libraries for ${CMAKE_SYSTEM_PROCESSOR} "
                    "under ${CMAKE_FIND_ROOT_PATH} (libmpfr-dev and libgmp-dev of that architecture).")
  else()
    set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with the program" FORCE)
    # Defines GTest::gtest, GTest::gmock and their main libraries as find_package does.
    add_subdirectory(${KELVODRUM_GOOGLETEST_SOURCES} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    set(kelvodrum_with_tests ON)
  endif()
elseif(KELVODRUM_BUILD_TESTS)
  set(missing "")
  find_package(GTest)
  if(NOT GTest_FOUND)
    list(APPEND missing "GoogleTest (libgtest-dev, libgmock-dev)")
  endif()
  if(NOT TARGET kelvodrum_mpfr)
    list(APPEND missing "MPFR (libmpfr-dev)")
  endif()
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(VTERM IMPORTED_TARGET vterm)
  endif()
  if(NOT TARGET PkgConfig::VTERM)
    list(APPEND missing "libvterm through pkg-config (libvterm-dev, pkg-config)")
  endif()
  # The end-to-end tests freeze the clock by preloading libfaketime.
  find_library(KELVODRUM_FAKETIME_LIBRARY NAMES libfaketime.so.1 PATH_SUFFIXES faketime
               DOC "libfaketime, preloaded by the end-to-end tests")
  if(NOT KELVODRUM_FAKETIME_LIBRARY)
    list(APPEND missing "libfaketime (faketime)")
  endif()
  # The completion tests run the shells whose completions are installed.
  find_program(KELVODRUM_ZSH zsh DOC "zsh, which completes with completion/_kelvodrum in a test")
  find_program(KELVODRUM_FISH fish DOC "fish, which completes with completion/kelvodrum.fish in a test")
  if(NOT KELVODRUM_ZSH OR NOT KELVODRUM_FISH)
    list(APPEND missing "the zsh and fish shells (zsh, fish)")
  endif()
  if(missing)
    list(JOIN missing ", " missing)
    message(WARNING "The tests are not built; missing: ${missing}. "
                    "Install them, or configure with -DKELVODRUM_BUILD_TESTS=OFF.")
  else()
    set(kelvodrum_with_tests ON)
    set(kelvodrum_with_terminal_tests ON)
  endif()
endif()

set(kelvodrum_with_benchmarks OFF)
if(KELVODRUM_BUILD_BENCHMARKS)
  find_package(benchmark)
  if(benchmark_FOUND)
    set(kelvodrum_with_benchmarks ON)
  else()
    message(WARNING "The benchmarks are not built: Google Benchmark (libbenchmark-dev) is missing.")
  endif()
endif()

if(KELVODRUM_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CXX=clang++")
  endif()
  # The screen's fuzz target replays its frames into libvterm.
  if(NOT TARGET PkgConfig::VTERM)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
  endif()
endif()
