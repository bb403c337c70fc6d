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

# The zip: what `cmake --install` puts in place.
install(TARGETS corvane_scr RUNTIME DESTINATION . COMPONENT saver)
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
include(CPack)

# The installer's action that sets and gives back the user's screen saver.
add_subdirectory(${packaging_dir}/saver-choice ${CMAKE_BINARY_DIR}/packaging/saver-choice)

# corvane_add_msi(TARGET SCR_TARGET VERSION OUTPUT): a target that builds the
# MSI of SCR_TARGET's Corvane.scr as version VERSION into OUTPUT.
function(corvane_add_msi target scr_target version output)
  add_custom_command(OUTPUT ${output}
    COMMAND bash ${packaging_dir}/build-msi.sh ${CORVANE_MSI_ARCH} ${version} $<TARGET_FILE:${scr_target}>
            ${PROJECT_SOURCE_DIR}/shell/Corvane.ico ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt
            $<TARGET_FILE:corvane-saver-choice> ${output}
    DEPENDS ${scr_target} corvane-saver-choice ${packaging_dir}/Corvane.wxs ${packaging_dir}/build-msi.sh
            ${PROJECT_SOURCE_DIR}/shell/Corvane.ico ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt
    COMMENT "Building ${output}" VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
endfunction()
corvane_add_msi(corvane_msi corvane_scr ${PROJECT_VERSION} ${CORVANE_PACKAGES_DIR}/${CORVANE_PACKAGE_NAME}.msi)

# Both packages of this build.
add_custom_target(packages
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${CMAKE_BINARY_DIR}/cpack
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/cpack/${CORVANE_PACKAGE_NAME}.zip ${CORVANE_PACKAGES_DIR}/
  DEPENDS corvane_scr corvane_msi
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${CORVANE_PACKAGE_NAME}.zip" VERBATIM)
