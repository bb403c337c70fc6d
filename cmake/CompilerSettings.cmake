# Warnings, floating-point flags, sanitizers and static linking for every build.
# Included by the top-level CMakeLists only.
add_compile_options(-Wall -Wextra -Werror)

# The pixel rule depends on exact rounding: no contraction into fused
# multiply-adds, no fast-math.
add_compile_options(-ffp-contract=off)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  # 32-bit x86: floats and doubles in SSE registers, so only the 80-bit
  # arithmetic of the pixel rule uses the x87 unit.
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(WIN32)
  # One self-contained file per program: no compiler runtime DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # 4 GiB of address space under 64-bit Windows instead of 2: room for the
    # bitmaps of large or several monitors.
    add_link_options(-Wl,--large-address-aware)
  endif()
endif()

# Linux builds: Debian's hardening (as `dpkg-buildflags` gives it): stack
# protector, checked string and memory functions (fortify, which needs the
# optimiser), format checks, and full RELRO with immediate binding. Off in the
# sanitizer and fuzzing builds, which bring their own checks. Its cost on
# the per-pixel path: none (README, Corvane on Linux).
if(NOT WIN32 AND CORVANE_SANITIZE STREQUAL "" AND NOT CORVANE_FUZZ)
  option(CORVANE_HARDENING "Build with Debian's hardening flags" ON)
else()
  set(CORVANE_HARDENING OFF)
endif()
if(CORVANE_HARDENING)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

if(CORVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
elseif(CORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
elseif(NOT CORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "CORVANE_SANITIZE must be empty, address or thread")
endif()

if(CORVANE_FUZZ)
  # Coverage for libFuzzer in every library the fuzz targets link.
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs the native build with clang (preset native-fuzz)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
