# What the Windows programs need beside them, found from their imports rather
# than from a list: the Qt DLLs, the Qt plugins they load, and the MinGW
# runtime. Also the licences of what ships with them.
get_target_property(ZEV_QT_CORE_DLL Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT ZEV_QT_CORE_DLL)
    get_target_property(ZEV_QT_CORE_DLL Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(ZEV_QT_BIN "${ZEV_QT_CORE_DLL}" DIRECTORY)
get_filename_component(ZEV_QT_PREFIX "${ZEV_QT_BIN}" DIRECTORY)

# The window's platform and style; the programs load them by name, so no
# import names them.
set(ZEV_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll)
foreach(Plugin IN LISTS ZEV_QT_PLUGINS)
    get_filename_component(PluginDir "${Plugin}" DIRECTORY)
    install(FILES "${ZEV_QT_PREFIX}/plugins/${Plugin}" DESTINATION ${ZEV_INSTALL_BINDIR}/${PluginDir})
endforeach()

# Where the MinGW runtime DLLs are.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE ZEV_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(ZEV_MINGW_RUNTIME_DIR "${ZEV_LIBGCC}" DIRECTORY)
set(ZEV_MINGW_SYSROOT_BIN /usr/x86_64-w64-mingw32/lib)
# Built natively, the runtime lies beside the compiler.
get_filename_component(ZEV_COMPILER_BIN "${CMAKE_CXX_COMPILER}" DIRECTORY)
find_program(ZEV_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
find_program(ZEV_STRIP NAMES x86_64-w64-mingw32-strip strip REQUIRED)
set(ZEV_DLL_DIRS "${ZEV_QT_BIN}" "${ZEV_MINGW_RUNTIME_DIR}" "${ZEV_MINGW_SYSROOT_BIN}" "${ZEV_COMPILER_BIN}")

install(CODE "
    set(Root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZEV_INSTALL_BINDIR}\")
    # Imports name DLLs in any case and CMake looks them up in lower case;
    # on a Linux file system Qt6Core.dll is only found through a lower-case link.
    set(Index \"${CMAKE_BINARY_DIR}/windows-dll-index\")
    file(REMOVE_RECURSE \"\${Index}\")
    file(MAKE_DIRECTORY \"\${Index}\")
    foreach(Dir ${ZEV_DLL_DIRS})
        file(GLOB Dlls \"\${Dir}/*.dll\")
        foreach(Dll IN LISTS Dlls)
            get_filename_component(Name \"\${Dll}\" NAME)
            string(TOLOWER \"\${Name}\" Lower)
            if(NOT EXISTS \"\${Index}/\${Lower}\")
                file(CREATE_LINK \"\${Dll}\" \"\${Index}/\${Lower}\" SYMBOLIC)
            endif()
        endforeach()
    endforeach()

    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${ZEV_OBJDUMP}\")
    file(GLOB Programs \"\${Root}/*.exe\")
    set(Plugins)
    foreach(Plugin ${ZEV_QT_PLUGINS})
        list(APPEND Plugins \"\${Root}/\${Plugin}\")
    endforeach()
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES \${Programs}
        MODULES \${Plugins}
        DIRECTORIES \"\${Index}\"
        RESOLVED_DEPENDENCIES_VAR Resolved
        UNRESOLVED_DEPENDENCIES_VAR Unresolved)
    # What is not beside Qt or the compiler is Windows' own (KERNEL32.dll and the like).
    foreach(Link IN LISTS Resolved)
        file(REAL_PATH \"\${Link}\" Dll)
        get_filename_component(Name \"\${Dll}\" NAME)
        file(INSTALL \"\${Dll}\" DESTINATION \"\${Root}\")
        # Debian's MinGW runtime carries its debugging symbols.
        execute_process(COMMAND \"${ZEV_STRIP}\" --strip-unneeded \"\${Root}/\${Name}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    message(STATUS \"Left to Windows: \${Unresolved}\")
")

# Qt is LGPL-3.0 (which builds on the GPL-3.0); the GCC runtime is GPL-3.0
# with the runtime library exception; winpthreads is MIT-licensed.
# The texts come from the Debian machine that cross-builds the packages.
set(ZEV_LICENSES_DIR ${ZEV_INSTALL_BINDIR}/licenses)
set(ZEV_LICENSE_TEXTS
    /usr/share/common-licenses/LGPL-3 LGPL-3.txt
    /usr/share/common-licenses/GPL-3 GPL-3.txt
    /usr/share/doc/gcc-mingw-w64-base/copyright GCC-RUNTIME.txt
    /usr/share/doc/mingw-w64-common/copyright MINGW-W64.txt)
install(FILES ${PROJECT_SOURCE_DIR}/resources/windows/THIRD-PARTY.txt DESTINATION ${ZEV_LICENSES_DIR})
while(ZEV_LICENSE_TEXTS)
    list(POP_FRONT ZEV_LICENSE_TEXTS Source Name)
    if(EXISTS ${Source})
        install(FILES ${Source} DESTINATION ${ZEV_LICENSES_DIR} RENAME ${Name})
    else()
        message(WARNING "${Source} is missing: the Windows packages would lack ${Name}")
    endif()
endwhile()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/scripts/windows/qt-patches DESTINATION ${ZEV_LICENSES_DIR})
