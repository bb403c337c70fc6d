# Build settings that keep every shipped file the same, byte for byte, however
# often, wherever and by whom it is built: no build folder names in the code,
# no link time in Windows executables. Included by the top-level CMakeLists.
# Package-level settings (archive members, MSI codes) live in ReproduciblePackages.cmake.

# __FILE__ and debugging information name the sources relative to the tree.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=build/>")

if(WIN32)
  # The PE header's time stamp stays 0 instead of the time of linking.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
