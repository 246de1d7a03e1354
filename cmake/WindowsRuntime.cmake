# What the Qt programs of a MinGW build load at run time: the Qt DLLs, the plugins the window
# uses and the MinGW runtime DLLs that Qt itself is linked with. The package ships them beside
# corvane.exe; the tests under Wine find them on WINEPATH (CORVANE_WINE_PATH).
include_guard(GLOBAL)

set(CORVANE_QT_DLLS
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    $<TARGET_FILE:Qt6::Network> $<TARGET_FILE:Qt6::SerialPort>)

# The plugin files, by the folder they live in beside the program.
get_target_property(corvane_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT corvane_qt_core_dll)
    get_target_property(corvane_qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(corvane_qt_bin ${corvane_qt_core_dll} DIRECTORY)
get_filename_component(corvane_qt_root ${corvane_qt_bin} DIRECTORY)
set(CORVANE_QT_PLUGIN_DIR ${corvane_qt_root}/plugins)
set(CORVANE_QT_PLUGINS
    platforms/qwindows.dll styles/qwindowsvistastyle.dll
    imageformats/qjpeg.dll imageformats/qico.dll)

set(CORVANE_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${dll} of the MinGW-w64 runtime not found (${CMAKE_CXX_COMPILER})")
    endif()
    file(REAL_PATH "${path}" path)
    list(APPEND CORVANE_MINGW_RUNTIME_DLLS ${path})
endforeach()

# Wine's search path for DLLs: Qt's bin folder, then the runtime's folders (Qt finds its
# plugins from the folder of Qt6Core.dll). Written to a file that the tests read, as the ';'
# between the folders does not survive a test's command line.
set(corvane_dll_dirs ${corvane_qt_bin})
foreach(dll ${CORVANE_MINGW_RUNTIME_DLLS})
    get_filename_component(dir ${dll} DIRECTORY)
    list(APPEND corvane_dll_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES corvane_dll_dirs)
list(TRANSFORM corvane_dll_dirs PREPEND "Z:")
list(JOIN corvane_dll_dirs ";" corvane_wine_path)
set(CORVANE_WINE_PATH_FILE ${CMAKE_BINARY_DIR}/wine-dll-path.txt)
file(WRITE ${CORVANE_WINE_PATH_FILE} "${corvane_wine_path}")
