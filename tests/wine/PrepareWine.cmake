# Creates (or updates) the private Wine prefix once, before the tests that run under Wine,
# and records in WINE_STATUS whether Wine can start: "ok", or the reason it cannot, which every
# test then reports as its reason for being skipped.
# cmake -DLAUNCHER=wine -DWINE_PREFIX=dir -DWINE_STATUS=file -P PrepareWine.cmake
include(${CMAKE_CURRENT_LIST_DIR}/WineEnvironment.cmake)

function(wine_cannot_start reason)
    file(WRITE "${WINE_STATUS}" "${reason}")
    message("SKIPPED: ${reason}")
endfunction()

file(REMOVE "${WINE_STATUS}")
if(NOT LAUNCHER)
    wine_cannot_start("Wine was not found when the Windows build was configured")
    return()
endif()
file(MAKE_DIRECTORY "${WINE_PREFIX}")
execute_process(COMMAND ${LAUNCHER} wineboot --init
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
                TIMEOUT 240)
if(NOT result EQUAL 0)
    string(STRIP "Wine cannot start (wineboot exit ${result}) ${output}" reason)
    wine_cannot_start("${reason}")
    return()
endif()

# A fresh prefix has none of the faces the window is laid out with, and falls back to a serif
# face. Map them to the installed metric-compatible Liberation faces, so that what the tests and
# screenshots see comes close to a Windows machine.
include(${CMAKE_CURRENT_LIST_DIR}/WineFonts.cmake)
wine_map_windows_fonts("${LAUNCHER}")

# Wine does not hand QT_* variables of the Linux environment to Windows programs; the prefix's
# own environment (HKCU\Environment) puts the Qt test programs, and the copies of corvane.exe
# that they start, on the offscreen platform.
execute_process(COMMAND ${LAUNCHER} reg add "HKCU\\Environment" /v QT_QPA_PLATFORM /d offscreen /f
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT result EQUAL 0)
    wine_cannot_start("Wine could not set QT_QPA_PLATFORM in the prefix (exit ${result})")
    return()
endif()

file(WRITE "${WINE_STATUS}" "ok")
message("Wine prefix ready: ${WINE_PREFIX}")
