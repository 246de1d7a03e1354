# Runs COMMAND (a Windows program and its arguments) under Wine and fails when it exits with
# anything but 0. Skipped, with the reason, when Wine could not start. A Qt program gets its
# DLLs from the folders in WINE_PATH_FILE.
# TEST_LOG: a file the program writes its log to, printed after it ends.
# cmake -DLAUNCHER=wine -DWINE_PREFIX=dir -DWINE_STATUS=file [-DWINE_PATH_FILE=file]
#       [-DTEST_LOG=file] -DCOMMAND=exe;args -P RunUnderWine.cmake
include(${CMAKE_CURRENT_LIST_DIR}/WineStatus.cmake)
if(NOT wine_ready)
    return()
endif()
if(TEST_LOG)
    file(REMOVE "${TEST_LOG}")
endif()
execute_process(COMMAND ${LAUNCHER} ${COMMAND} RESULT_VARIABLE result)
if(TEST_LOG AND EXISTS "${TEST_LOG}")
    file(READ "${TEST_LOG}" log)
    message("${log}")
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${COMMAND} under Wine: exit ${result}")
endif()
