# 32-bit x86 Linux build with the multilib GCC: the engine, the headless
# platform, corvane-frame and the unit tests as static i686 programs, run by
# CTest under the user-mode emulator (this machine executes no 32-bit code).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
# The kernel's headers (<asm/...>, which the C library's include) from a
# folder of the build tree: the x86 set serves 32 and 64 bits alike, but a
# 32-bit compile looks for it only in /usr/include/asm, a link that the
# gcc-multilib package alone makes (and that is gone beside the aarch64 cross
# compiler, which conflicts with it). A system folder of every compile, kept
# out of the cache so that a build folder made before it gets it too.
set(corvane_i686_include "${CMAKE_BINARY_DIR}/i686-include")
if(NOT IS_SYMLINK "${corvane_i686_include}/asm")
  file(MAKE_DIRECTORY "${corvane_i686_include}")
  file(CREATE_LINK /usr/include/x86_64-linux-gnu/asm "${corvane_i686_include}/asm" SYMBOLIC)
endif()
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${corvane_i686_include}")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${corvane_i686_include}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# Only 32-bit libraries: nothing of the 64-bit system's packages.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The emulator tells the programs in CORVANE_EMULATOR that the processor is
# emulated, for a test whose case the emulator computes unlike the hardware.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-i386-static -E CORVANE_EMULATOR=qemu-i386)
