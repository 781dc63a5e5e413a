# Run by CPack on the staging tree before it builds the package, to leave
# what Debian's own packaging tools leave:
# - every directory 0755: the install makes directories through the umask,
#   which a packager's may narrow (it sets the files' modes itself);
# - the programs, already stripped, without the compilers' .comment and
#   .note sections, as dh_strip removes them.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

file(GLOB_RECURSE entries LIST_DIRECTORIES true "${stage}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                      WORLD_EXECUTE)
  endif()
endforeach()

file(GLOB programs "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_KESTLE_BINDIR}/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_KESTLE_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
endforeach()
