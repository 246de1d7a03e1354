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
file(WRITE "${WINE_STATUS}" "ok")
message("Wine prefix ready: ${WINE_PREFIX}")
