# Runs COMMAND (a Windows program and its arguments) under Wine and fails when it exits with
# anything but 0. Skipped, with the reason, when Wine could not start.
# cmake -DLAUNCHER=wine -DWINE_PREFIX=dir -DWINE_STATUS=file -DCOMMAND=exe;args
#       -P RunUnderWine.cmake
include(${CMAKE_CURRENT_LIST_DIR}/WineStatus.cmake)
if(NOT wine_ready)
    return()
endif()
execute_process(COMMAND ${LAUNCHER} ${COMMAND} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${COMMAND} under Wine: exit ${result}")
endif()
