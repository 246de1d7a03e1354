# How the program is packaged: its Windows resources, and the install rules.
#
# The program keeps its settings (Corvane.ini) and help file (Corvane.htm) next to its
# executable, so it installs as a program folder of its own:
#   PREFIX/lib/corvane-calculator/corvane           the executable
#   PREFIX/bin/corvane                              a link to it
#   PREFIX/share/applications/corvane-calculator.desktop
#   PREFIX/share/icons/hicolor/NxN/apps/corvane-calculator.png
if(NOT TARGET corvane)
    return()
endif()

if(WIN32)
    target_sources(corvane PRIVATE ${PROJECT_BINARY_DIR}/resources/Corvane.rc)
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
endif()
