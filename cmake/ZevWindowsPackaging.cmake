# Windows packages: a zip to unpack anywhere, and an installer (NSIS) with a
# Start-menu entry and an uninstaller. Both hold the two programs, the DLLs
# and plugins they need, and the licences of what ships with them.
include(${CMAKE_CURRENT_LIST_DIR}/ZevWindowsDeploy.cmake)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME zev-search-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "ZEV Search")
# The zip unpacks into a folder of its own.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_NSIS_PACKAGE_NAME "ZEV Search")
set(CPACK_NSIS_DISPLAY_NAME "ZEV Search")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/zev-search.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/zev-search.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME zev-search.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES zev-search "ZEV Search")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_URL_INFO_ABOUT "https://varnholt.example/zev-search")
set(CPACK_NSIS_CONTACT "support@varnholt.example")

include(CPack)
