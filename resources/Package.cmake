# How the program is packaged: its Windows resources, the install rules and the packages
# (`cmake --build BUILD --target package`).
#
# Windows: one folder, unzipped anywhere and run from there (CorvaneCalculator-V-win64.zip):
#   corvane.exe, corvane-report.exe, the Qt DLLs (Serial Port's among them) and the MinGW
#   runtime DLLs, platforms/, styles/,
#   imageformats/; the settings (Corvane.ini) and help file (Corvane.htm) are made beside it.
# Linux: a program folder of its own, as a .deb or with `cmake --install`:
#   PREFIX/lib/corvane-calculator/corvane           the executable
#   PREFIX/bin/corvane                              a link to it
#   PREFIX/share/applications/corvane-calculator.desktop
#   PREFIX/share/icons/hicolor/NxN/apps/corvane-calculator.png
if(NOT TARGET corvane)
    return()
endif()

set(CPACK_PACKAGE_NAME CorvaneCalculator)
set(CPACK_PACKAGE_VENDOR "${CORVANE_MAKER_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Thru-beam sensor offset calculator for the A14 prober")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})

if(WIN32)
    target_sources(corvane PRIVATE ${PROJECT_BINARY_DIR}/resources/Corvane.rc)

    install(TARGETS corvane corvane-report RUNTIME DESTINATION .)
    install(FILES ${CORVANE_QT_DLLS} ${CORVANE_MINGW_RUNTIME_DLLS} DESTINATION .)
    foreach(plugin ${CORVANE_QT_PLUGINS})
        get_filename_component(folder ${plugin} DIRECTORY)
        install(FILES ${CORVANE_QT_PLUGIN_DIR}/${plugin} DESTINATION ${folder})
    endforeach()
    # The programs and DLLs come with their symbols (the MinGW libstdc++ alone is 23 MB). Strip
    # the installed copies, after everything is in place: never the build's files, the Qt
    # folder or the MinGW tree they are copied from.
    if(CMAKE_STRIP)
        # The Qt DLLs are named by $<TARGET_FILE:...>: here by their file names alone.
        string(REPLACE "TARGET_FILE:" "TARGET_FILE_NAME:" installed "${CORVANE_QT_DLLS}")
        list(APPEND installed $<TARGET_FILE_NAME:corvane> $<TARGET_FILE_NAME:corvane-report>
             ${CORVANE_QT_PLUGINS})
        foreach(dll ${CORVANE_MINGW_RUNTIME_DLLS})
            get_filename_component(name ${dll} NAME)
            list(APPEND installed ${name})
        endforeach()
        install(CODE "set(CORVANE_STRIP \"${CMAKE_STRIP}\")
                      set(CORVANE_STRIP_FILES \"${installed}\")")
        install(SCRIPT ${PROJECT_SOURCE_DIR}/resources/StripInstalled.cmake)
    endif()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
    include(CPack)
endif()

if(UNIX AND NOT APPLE)
    install(TARGETS corvane RUNTIME DESTINATION lib/corvane-calculator)
    foreach(size 16 24 32 48 64 128 256)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/corvane-${size}.png
                DESTINATION share/icons/hicolor/${size}x${size}/apps
                RENAME corvane-calculator.png)
    endforeach()
    # The link and the desktop entry name the installed path, known only at install time.
    install(CODE "set(CORVANE_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/resources/corvane-calculator.desktop.in\")")
    install(SCRIPT ${PROJECT_SOURCE_DIR}/resources/InstallLauncher.cmake)

    # The .deb: the same layout under /usr, staged with DESTDIR so that the link and the desktop
    # entry name the installed path. Depends comes from dpkg-shlibdeps (the Qt libraries, Serial
    # Port's libqt6serialport6 among them); the X11 platform plugin is loaded at run time, so no
    # library names it.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_INSTALL_PREFIX /usr)
    set(CPACK_SET_DESTDIR ON)
    set(CPACK_DEBIAN_PACKAGE_NAME corvane-calculator)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_MAKER_NAME} <${CORVANE_MAKER_EMAIL}>")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
    include(CPack)
endif()
