# Cross build for aarch64 with Debian's cross compiler (g++-aarch64-linux-gnu), run
# under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(kelvodrum_cross_triple aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
