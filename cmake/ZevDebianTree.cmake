# Run by cpack on the staged files before it builds a Debian package: the
# manual pages are compressed, the programs lose the sections that only the
# build needed, and the package gets its changelog, as Debian's policy wants.
# `cmake --install` leaves all of it as it is.
if(NOT (CPACK_GENERATOR STREQUAL "DEB"))
    return()
endif()

find_program(ZEV_GZIP gzip REQUIRED)
set(Usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# -n keeps names and times out of the archives, so that builds are repeatable.
file(GLOB_RECURSE ManualPages ${Usr}/share/man/*.[1-9])
foreach(Page IN LISTS ManualPages)
    execute_process(COMMAND ${ZEV_GZIP} -9nf ${Page} RESULT_VARIABLE Result)
    if(NOT (Result EQUAL 0))
        message(FATAL_ERROR "cannot compress ${Page}")
    endif()
endforeach()

# The sections that Debian's own packaging tools drop too.
find_program(ZEV_STRIP strip REQUIRED)
file(GLOB Programs ${Usr}/bin/*)
foreach(Program IN LISTS Programs)
    execute_process(COMMAND ${ZEV_STRIP} --remove-section=.comment --remove-section=.note ${Program}
        RESULT_VARIABLE Result)
    if(NOT (Result EQUAL 0))
        message(FATAL_ERROR "cannot strip ${Program}")
    endif()
endforeach()

# SOURCE_DATE_EPOCH, when set, fixes the date.
string(TIMESTAMP Date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(Doc ${Usr}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${Doc})
file(WRITE ${Doc}/changelog
    "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) stable; urgency=medium\n"
    "\n"
    "  * Release ${CPACK_PACKAGE_VERSION}.\n"
    "\n"
    " -- ${CPACK_PACKAGE_CONTACT}  ${Date}\n")
execute_process(COMMAND ${ZEV_GZIP} -9nf ${Doc}/changelog RESULT_VARIABLE Result)
if(NOT (Result EQUAL 0))
    message(FATAL_ERROR "cannot compress the changelog")
endif()
