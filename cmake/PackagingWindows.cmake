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

# Signing (CORVANE_SIGN=ON): Corvane.scr is signed once, before either package
# takes it, and the MSI after it is built; scripts/sign-file.sh takes the key
# from the environment at build time.
option(CORVANE_SIGN "Sign Corvane.scr and the MSI with the key named in the environment (scripts/sign-file.sh)" OFF)
set(sign_file ${PROJECT_SOURCE_DIR}/scripts/sign-file.sh)
if(CORVANE_SIGN)
  set(CORVANE_SHIPPED_SCR ${CMAKE_BINARY_DIR}/packaging/signed/Corvane.scr)
  add_custom_command(OUTPUT ${CORVANE_SHIPPED_SCR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvane_scr> ${CORVANE_SHIPPED_SCR}
    COMMAND bash ${sign_file} ${CORVANE_SHIPPED_SCR}
    DEPENDS corvane_scr ${sign_file}
    COMMENT "Signing Corvane.scr" VERBATIM)
else()
  set(CORVANE_SHIPPED_SCR $<TARGET_FILE:corvane_scr>)
endif()
add_custom_target(corvane_scr_shipped DEPENDS ${CORVANE_SHIPPED_SCR})
add_dependencies(corvane_scr_shipped corvane_scr)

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

# corvane_add_msi(TARGET SCR_TARGET SCR_FILE VERSION OUTPUT): a target that
# builds the MSI of Corvane.scr SCR_FILE (made by SCR_TARGET) as version
# VERSION into OUTPUT, signed when CORVANE_SIGN is on.
function(corvane_add_msi target scr_target scr_file version output)
  set(sign_msi "")
  if(CORVANE_SIGN)
    set(sign_msi COMMAND bash ${sign_file} ${output})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CORVANE_SOURCE_DATE_EPOCH}
            bash ${packaging_dir}/build-msi.sh ${CORVANE_MSI_ARCH} ${version} ${scr_file}
            ${PROJECT_SOURCE_DIR}/shell/Corvane.ico ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt ${output}
    ${sign_msi}
    DEPENDS ${scr_target} ${scr_file} ${packaging_dir}/Corvane.wxs ${packaging_dir}/build-msi.sh ${packaging_dir}/msi_stamp.py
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
