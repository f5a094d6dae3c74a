# Cross build for 32-bit armhf with Debian's cross compiler
# (g++-arm-linux-gnueabihf), run under qemu-arm: a size_t, a long and a
# pointer of 32 bits, with 64-bit file offsets and times.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(kelvodrum_cross_triple arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes that the passing of some arguments changed in GCC 7.1; that
# matters only when linking with code built by an older GCC, which nothing
# here is.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
