# A Debian package of everything that installs, made with `cpack`.
set(CPACK_PACKAGE_NAME zev-search)
set(CPACK_PACKAGE_VENDOR "Varnholt Instruments")
set(CPACK_PACKAGE_CONTACT "Varnholt Instruments <support@varnholt.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds ZEV network devices on the local network")
set(CPACK_PACKAGE_DESCRIPTION
    "ZEV Search broadcasts a discovery probe from every local IPv4 address and lists the devices that answer, with their names, models, MAC and IP addresses. The list exports to CSV.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Library dependencies are read from the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
