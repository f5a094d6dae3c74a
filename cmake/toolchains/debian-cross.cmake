# What every cross build with Debian's cross compilers shares; the toolchain
# file of a target sets kelvodrum_cross_triple and CMAKE_SYSTEM_PROCESSOR, then
# includes this. The programs it builds run on this machine under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${kelvodrum_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${kelvodrum_cross_triple}-g++)

# Libraries and headers come from the target's trees only, programs from this
# machine. The target's tree of the cross compiler holds the C and C++
# libraries; libraries that Debian ships only as packages of the target's
# architecture (MPFR for the tests) are unpacked into a folder of their own,
# not installed (scripts/ensure-packages.sh --unpack).
set(KELVODRUM_TARGET_PACKAGES "" CACHE PATH "Debian packages of the target's architecture, unpacked")
set(CMAKE_FIND_ROOT_PATH /usr/${kelvodrum_cross_triple} ${KELVODRUM_TARGET_PACKAGES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and ctest start the test programs through the emulator, with
# the libraries of the cross compiler's tree first (the emulated /lib). The
# loader looks in the multiarch folders (/lib/<triple>, /usr/lib/<triple>)
# before /lib, and where the tree has none qemu takes this machine's, which
# hold the target's libraries once they are installed through multiarch (as
# the package check's arm64 C++ runtime is): a C library of another version
# than the tree's loader must not be mixed in.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${kelvodrum_cross_triple}
                                  -E LD_LIBRARY_PATH=/lib)
