# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# which std::thread needs), against the Qt for Windows that
# scripts/windows/qt.sh builds or unpacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEV_MINGW_TRIPLE}-windres)

# Where the Windows Qt lives: a cache variable, else the environment, else
# the script's default cache folder.
if(NOT ZEV_QT_WINDOWS)
    if(DEFINED ENV{ZEV_QT_WINDOWS})
        set(ZEV_QT_WINDOWS "$ENV{ZEV_QT_WINDOWS}")
    else()
        set(ZEV_QT_WINDOWS "$ENV{HOME}/.cache/zev-search/qt6-6.4.2-mingw-w64")
    endif()
endif()
set(ZEV_QT_WINDOWS "${ZEV_QT_WINDOWS}" CACHE PATH "Qt for Windows (x86_64-w64-mingw32)")
# Toolchain files are read again by try_compile; these keep the value there.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEV_QT_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEV_MINGW_TRIPLE} "${ZEV_QT_WINDOWS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's code generators (moc, uic, rcc) run on the build machine: Debian's own.
if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

# Test programs run under Wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/windows/wine-run.sh "${ZEV_QT_WINDOWS}")
