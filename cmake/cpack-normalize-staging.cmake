# Run by cpack on its staging tree before it packs it (CPACK_PRE_BUILD_SCRIPTS):
# folders and executables rwxr-xr-x, other files rw-r--r--, whatever the
# builder's umask. Must not depend on anything but CPack's own variables.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(PREPEND entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}")
    continue()
  endif()
  execute_process(COMMAND test -x "${entry}" RESULT_VARIABLE not_executable)
  if(IS_DIRECTORY "${entry}" OR not_executable EQUAL 0)
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
