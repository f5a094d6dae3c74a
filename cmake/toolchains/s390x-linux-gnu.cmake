# Cross build for s390x with Debian's cross compiler (g++-s390x-linux-gnu), run
# under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(kelvodrum_cross_triple s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
