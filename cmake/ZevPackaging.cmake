# Packages made with `cpack`. On Linux a Debian package of everything that
# installs: the window, the command-line front end, the device simulator, the
# lab program, the desktop entry, the icons and the manual pages. On Windows a
# zip and an installer of the two programs with what they need.
set(CPACK_PACKAGE_NAME zev-search)
set(CPACK_PACKAGE_VENDOR "Varnholt Instruments")
set(CPACK_PACKAGE_CONTACT "Varnholt Instruments <support@varnholt.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds ZEV network devices on the local network")
# Lines of at most 80 characters, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION [=[
ZEV Search broadcasts a discovery probe from every local IPv4 address and
lists the devices that answer, with their names, models, MAC and IP
addresses, subnet masks and gateways. The list exports to CSV, and a double
click opens a device's web page.

zev-search-cli runs the same search for scripts and machines without a
display, printing a table, CSV or JSON. zev-device-sim answers discovery
probes like a set of devices, for trying the tools in a network namespace;
zev-lab builds a throw-away lab of such namespaces and runs a tool in it.]=])
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/ZevWindowsPackaging.cmake)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Library dependencies are read from the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The simulator is meant to run in network namespaces, which zev-lab makes
# with ip.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS iproute2)
# Compressed manual pages and a changelog, as Debian expects them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ZevDebianTree.cmake)

include(CPack)
