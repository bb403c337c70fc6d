# 64-bit ARM Linux with clang and Debian's -cross libraries (libstdc++, libc and
# libgcc for arm64): the engine, the headless platform, corvane-frame and the
# unit tests as static aarch64 programs, run by CTest under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
# Static, except for the X11 program (CORVANE_AARCH64_DYNAMIC), which links the
# arm64 Xlib of the multiarch system folders and runs with the -cross folder's
# loader and C++ library (qemu's -L).
if(CORVANE_AARCH64_DYNAMIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static")
endif()
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Only arm64 libraries: the cross folder's and the multiarch folders' (lib/aarch64-linux-gnu).
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CORVANE_EMULATOR tells the tests that the processor is emulated (see the i686 toolchain).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L /usr/aarch64-linux-gnu -E CORVANE_EMULATOR=qemu-aarch64)
