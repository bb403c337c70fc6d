# 64-bit ARM Linux with GCC's aarch64 cross compiler and Debian's -cross
# libraries (libstdc++, libc and libgcc for arm64): the engine, the headless
# platform, corvane-frame and the unit tests as static aarch64 programs, run by
# CTest under qemu-aarch64; with CORVANE_AARCH64_DYNAMIC the Linux programs and
# their arm64 .deb. GCC, as for the x86 Linux builds: with Debian 12's C
# library headers only GCC's C++ gets the checked (fortified) functions.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER /usr/bin/aarch64-linux-gnu-gcc-12)
set(CMAKE_CXX_COMPILER /usr/bin/aarch64-linux-gnu-g++-12)
# Static, except for the Linux programs (CORVANE_AARCH64_DYNAMIC), which link
# the arm64 Xlib, libwayland and xkbcommon of the multiarch system folders.
if(NOT CORVANE_AARCH64_DYNAMIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Only arm64 libraries: the cross folder's and the multiarch folders' (lib/aarch64-linux-gnu).
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The arm64 binutils' strip: the package's programs are stripped for their own architecture.
set(CMAKE_STRIP /usr/bin/aarch64-linux-gnu-strip)
# CORVANE_EMULATOR tells the tests that the processor is emulated (see the i686 toolchain).
if(CORVANE_AARCH64_DYNAMIC)
  # pkg-config answers with the arm64 libraries (wayland-scanner, a program of
  # this machine, is named by the arm64 wayland-scanner.pc and runs here).
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(CORVANE_TARGET_PKG_CONFIG ON)
  set(CORVANE_DEB_ARCHITECTURE arm64)
  # Run with the arm64 system's own loader and libraries (libc6:arm64 and the
  # rest of the multiarch packages), as on an arm64 machine. Not with the
  # -cross folder (qemu's -L): its loader is another build of glibc than the
  # multiarch libc.so.6 that Xlib brings, and with the two mixed the first
  # pthread_create never returns (the program draws nothing and, the ending
  # signals being blocked around the thread's start, SIGTERM stays pending).
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -E CORVANE_EMULATOR=qemu-aarch64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L /usr/aarch64-linux-gnu -E CORVANE_EMULATOR=qemu-aarch64)
endif()
