# Included by the scripts that run a program under Wine. Sets wine_ready; when the prefix could
# not be prepared, prints "SKIPPED: <reason>" (the caller then returns), else sets up Wine's
# environment.
set(wine_ready FALSE)
if(NOT EXISTS "${WINE_STATUS}")
    message("SKIPPED: the Wine prefix was not prepared (the wine_prefix test sets it up)")
    return()
endif()
file(READ "${WINE_STATUS}" wine_status)
if(NOT wine_status STREQUAL "ok")
    message("SKIPPED: ${wine_status}")
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/WineEnvironment.cmake)
set(wine_ready TRUE)
