# Release packages of a Windows build, named Corvane-<version>-<win32|win64>:
# a zip made by CPack (Corvane.scr, README.txt, THIRD-PARTY-NOTICES.txt) and a
# per-user MSI made by wixl. `cmake --build <build> --target packages` puts
# both in <build>/packages. Included by the top-level CMakeLists for Windows
# builds, after the shell; needs wixl and msibuild (msitools) at build time.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(CORVANE_PACKAGE_ARCH win64)
  set(CORVANE_MSI_ARCH x64)
  set(CORVANE_PACKAGE_SYSTEMS "64-bit Windows")
else()
  set(CORVANE_PACKAGE_ARCH win32)
  set(CORVANE_MSI_ARCH x86)
  set(CORVANE_PACKAGE_SYSTEMS "32-bit and 64-bit Windows")
endif()
set(CORVANE_PACKAGE_NAME Corvane-${PROJECT_VERSION}-${CORVANE_PACKAGE_ARCH})
set(CORVANE_PACKAGES_DIR ${CMAKE_BINARY_DIR}/packages)
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging/windows)

# The texts for Windows users, with Windows line ends.
configure_file(${packaging_dir}/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${packaging_dir}/THIRD-PARTY-NOTICES.txt ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt
               @ONLY NEWLINE_STYLE CRLF)

# Signing (CORVANE_SIGN=ON): Corvane.scr and corvane-saver-choice.exe (which
# Windows Installer writes to a temporary folder and runs) are signed once,
# before a package takes them, and the MSI after it is built;
# scripts/sign-file.sh takes the key from the environment at build time.
option(CORVANE_SIGN "Sign Corvane.scr, the MSI's action program and the MSI with the key named in the environment (scripts/sign-file.sh)" OFF)
set(sign_file ${PROJECT_SOURCE_DIR}/scripts/sign-file.sh)
# corvane_shipped_program(VAR TARGET NAME): VAR names the file of TARGET as
# the packages take it (a signed copy NAME when signing), and the target
# TARGET_shipped makes it.
function(corvane_shipped_program var target name)
  if(CORVANE_SIGN)
    set(file ${CMAKE_BINARY_DIR}/packaging/signed/${name})
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${file}
      COMMAND bash ${sign_file} ${file}
      DEPENDS ${target} ${sign_file}
      COMMENT "Signing ${name}" VERBATIM)
  else()
    set(file $<TARGET_FILE:${target}>)
  endif()
  add_custom_target(${target}_shipped DEPENDS ${file})
  add_dependencies(${target}_shipped ${target})
  set(${var} ${file} PARENT_SCOPE)
endfunction()
corvane_shipped_program(CORVANE_SHIPPED_SCR corvane_scr Corvane.scr)

# The zip: what `cmake --install` puts in place.
install(PROGRAMS ${CORVANE_SHIPPED_SCR} DESTINATION . COMPONENT saver)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt
        DESTINATION . COMPONENT saver)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Corvane)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${CORVANE_PACKAGE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
set(CPACK_SOURCE_GENERATOR "")
include(${PROJECT_SOURCE_DIR}/cmake/ReproduciblePackages.cmake)
include(CPack)

# The MSI's action program that sets and gives back the user's screen saver.
add_subdirectory(${packaging_dir}/saver-choice ${CMAKE_BINARY_DIR}/packaging/saver-choice)
corvane_shipped_program(CORVANE_SHIPPED_SAVER_CHOICE corvane-saver-choice corvane-saver-choice.exe)

# corvane_add_msi(TARGET SCR_TARGET SCR_FILE VERSION OUTPUT [ARCH]): a target
# that builds the MSI of Corvane.scr SCR_FILE (made by SCR_TARGET) as version
# VERSION into OUTPUT, signed when CORVANE_SIGN is on; ARCH (x86 or x64) is
# the build's own unless given.
function(corvane_add_msi target scr_target scr_file version output)
  set(arch ${CORVANE_MSI_ARCH})
  if(ARGC GREATER 5)
    set(arch ${ARGV5})
  endif()
  set(sign_msi "")
  if(CORVANE_SIGN)
    set(sign_msi COMMAND bash ${sign_file} ${output})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CORVANE_SOURCE_DATE_EPOCH}
            bash ${packaging_dir}/build-msi.sh ${arch} ${version} ${scr_file}
            ${PROJECT_SOURCE_DIR}/shell/Corvane.ico ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt
            ${CORVANE_SHIPPED_SAVER_CHOICE} ${output}
    ${sign_msi}
    DEPENDS ${scr_target} ${scr_file} corvane-saver-choice_shipped ${CORVANE_SHIPPED_SAVER_CHOICE} ${packaging_dir}/Corvane.wxs ${packaging_dir}/build-msi.sh ${packaging_dir}/msi_stamp.py
            ${PROJECT_SOURCE_DIR}/shell/Corvane.ico ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt
    COMMENT "Building ${output}" VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
endfunction()
corvane_add_msi(corvane_msi corvane_scr_shipped ${CORVANE_SHIPPED_SCR} ${PROJECT_VERSION}
                ${CORVANE_PACKAGES_DIR}/${CORVANE_PACKAGE_NAME}.msi)

# Both packages of this build.
add_custom_target(packages
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${CMAKE_BINARY_DIR}/cpack
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/cpack/${CORVANE_PACKAGE_NAME}.zip ${CORVANE_PACKAGES_DIR}/
  DEPENDS corvane_scr_shipped corvane_msi
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${CORVANE_PACKAGE_NAME}.zip" VERBATIM)
