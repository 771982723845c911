# Installs the build into a scratch prefix and checks the command-line
# tools there: they run, show the project's version, and come with manual
# pages that render cleanly. With PACKAGE set it also builds the Debian
# package and checks the same in it, with Debian's compressed manual pages
# and changelog.
# -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DVERSION=... [-DMAN=...]
# [-DPACKAGE=ON -DDPKG_DEB=...]
cmake_minimum_required(VERSION 3.21)

set(Tools zev-search-cli zev-device-sim zev-lab)
set(Pages ${SOURCE_DIR}/tools/cli/zev-search-cli.1 ${SOURCE_DIR}/tools/simulator/zev-device-sim.1
    ${SOURCE_DIR}/tools/lab/zev-lab.1)

function(Fail Message)
    message(FATAL_ERROR "${Message}")
endfunction()

# CheckRuns(Tool Program): --version names the tool and the project's
# version; --help succeeds.
function(CheckRuns Tool Program)
    execute_process(COMMAND ${Program} --version RESULT_VARIABLE Result OUTPUT_VARIABLE Output
        ERROR_VARIABLE Errors)
    if(NOT (Result EQUAL 0) OR NOT (Output STREQUAL "${Tool} ${VERSION}\n"))
        Fail("${Program} --version: exit ${Result}, \"${Output}\" ${Errors}")
    endif()
    execute_process(COMMAND ${Program} --help RESULT_VARIABLE Result OUTPUT_VARIABLE Output)
    string(FIND "${Output}" "--version" At)
    if(NOT (Result EQUAL 0) OR At EQUAL -1)
        Fail("${Program} --help: exit ${Result}")
    endif()
endfunction()

# CheckPage(Tool Page): man renders the page without a warning.
function(CheckPage Tool Page)
    if(NOT MAN)
        return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
        ${MAN} --warnings -l ${Page}
        RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Errors)
    string(TOUPPER "${Tool}(1)" Heading)
    string(FIND "${Output}" "${Heading}" At)
    if(NOT (Result EQUAL 0) OR At EQUAL -1 OR NOT (Errors STREQUAL ""))
        Fail("man -l ${Page}: exit ${Result}\n${Errors}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(Prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${Prefix}
    RESULT_VARIABLE Result OUTPUT_QUIET)
if(NOT (Result EQUAL 0))
    Fail("cmake --install failed")
endif()

foreach(Tool Source IN ZIP_LISTS Tools Pages)
    if(NOT (EXISTS ${Prefix}/bin/${Tool}))
        Fail("not installed: bin/${Tool}")
    endif()
    CheckRuns(${Tool} ${Prefix}/bin/${Tool})
    set(Page ${Prefix}/share/man/man1/${Tool}.1)
    if(NOT (EXISTS ${Page}))
        Fail("not installed: share/man/man1/${Tool}.1")
    endif()
    CheckPage(${Tool} ${Page})
endforeach()

if(NOT PACKAGE)
    return()
endif()

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B ${WORK_DIR}/package
    WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Output)
if(NOT (Result EQUAL 0))
    Fail("cpack failed:\n${Output}")
endif()
file(GLOB Debs ${WORK_DIR}/package/zev-search_*.deb)
list(LENGTH Debs Count)
if(NOT (Count EQUAL 1))
    Fail("no package made")
endif()
find_program(Gzip gzip REQUIRED)
set(Tree ${WORK_DIR}/deb)
execute_process(COMMAND ${DPKG_DEB} -x ${Debs} ${Tree} RESULT_VARIABLE Result)
if(NOT (Result EQUAL 0))
    Fail("dpkg-deb cannot unpack the package")
endif()

# What Debian's policy asks for: manual pages compressed, none left plain,
# and a changelog for this version.
file(GLOB_RECURSE PlainPages ${Tree}/usr/share/man/*.[1-9])
if(PlainPages)
    Fail("uncompressed manual pages in the package: ${PlainPages}")
endif()
foreach(Tool Source IN ZIP_LISTS Tools Pages)
    CheckRuns(${Tool} ${Tree}/usr/bin/${Tool})
    set(Page ${Tree}/usr/share/man/man1/${Tool}.1.gz)
    if(NOT (EXISTS ${Page}))
        Fail("the package lacks /usr/share/man/man1/${Tool}.1.gz")
    endif()
    CheckPage(${Tool} ${Page})
    execute_process(COMMAND ${Gzip} -dc ${Page} OUTPUT_VARIABLE Unpacked)
    file(READ ${Source} Expected)
    if(NOT (Unpacked STREQUAL Expected))
        Fail("the packaged ${Tool}.1.gz is not ${Source}")
    endif()
endforeach()

set(Changelog ${Tree}/usr/share/doc/zev-search/changelog.gz)
if(NOT (EXISTS ${Changelog}))
    Fail("the package has no changelog")
endif()
execute_process(COMMAND ${Gzip} -dc ${Changelog} OUTPUT_VARIABLE Text)
string(REGEX MATCH "^[^\n]*" First "${Text}")
if(NOT (First MATCHES "^zev-search \\(${VERSION}\\) [a-z]+; urgency=[a-z]+$"))
    Fail("the changelog does not start with this version: ${First}")
endif()

# dpkg shows the description in an 80-column terminal.
execute_process(COMMAND ${DPKG_DEB} --field ${Debs} Description OUTPUT_VARIABLE Description)
string(REPLACE "\n" ";" DescriptionLines "${Description}")
foreach(Line IN LISTS DescriptionLines)
    string(LENGTH "${Line}" Length)
    if(Length GREATER 80)
        Fail("description line longer than 80 characters: ${Line}")
    endif()
endforeach()
