# Runs one report case (see CMakeLists.txt) and compares exit code, stdout and stderr exactly.
# cmake -DREPORT=exe -DCASE=case.cmake -DEXPECTED=dir -DFIXTURES=dir
#       [-DLAUNCHER=wine -DWINE_PREFIX=dir -DWINE_STATUS=file -DWINE_SCRIPTS=dir]
#       [-DHOLDER=corvane-hold-for-writing] [-DAS_NOBODY=corvane-as-nobody]
#       -P RunReportCase.cmake
include(${CASE})

if(CMAKE_HOST_UNIX AND REPORT MATCHES "\\.exe$")
    include(${WINE_SCRIPTS}/WineStatus.cmake)
    if(NOT wine_ready)
        return()
    endif()
endif()

# {0xNN} stands for the byte NN, so that a case can name a file whose name is not UTF-8.
function(expand_bytes out text)
    string(REGEX MATCHALL "{0x[0-9A-Fa-f][0-9A-Fa-f]}" codes "${text}")
    foreach(code IN LISTS codes)
        string(SUBSTRING "${code}" 3 2 hex)
        math(EXPR value "0x${hex}")
        string(ASCII ${value} byte)
        string(REPLACE "${code}" "${byte}" text "${text}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Fresh scratch folder with the fixtures the case copies in.
if(CASE_COPY)
    file(REMOVE_RECURSE "${CASE_WORK_DIR}")
    list(LENGTH CASE_COPY count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET CASE_COPY ${i} fixture)
        list(GET CASE_COPY ${j} target)
        expand_bytes(target "${target}")
        get_filename_component(folder "${CASE_WORK_DIR}/${target}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        configure_file("${FIXTURES}/${fixture}" "${CASE_WORK_DIR}/${target}" COPYONLY)
    endforeach()
endif()

# The command as code, each argument quoted, so that empty arguments survive.
set(command "")
set(holder "")
if(CASE_HOLD_FOR_WRITING)
    expand_bytes(held "${CASE_HOLD_FOR_WRITING}")
    set(holder "${HOLDER}" "${held}")
endif()
set(account "")
if(CASE_AS_ANOTHER_ACCOUNT)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT uid STREQUAL "0" OR NOT AS_NOBODY)
        message("SKIPPED: only root can run the report as another user")
        return()
    endif()
    set(account "${AS_NOBODY}")
endif()
foreach(word IN LISTS holder account LAUNCHER REPORT)
    string(APPEND command " \"${word}\"")
endforeach()
set(args "")
foreach(arg IN LISTS CASE_ARGS)
    expand_bytes(arg "${arg}")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    string(APPEND command " \"${arg}\"")
endforeach()
get_filename_component(out_dir "${CASE_OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(stdout_file "${CASE_OUTPUT}.stdout")
if(CASE_STDOUT_TO)
    set(stdout_file "${CASE_STDOUT_TO}")
endif()
cmake_language(EVAL CODE "
    execute_process(COMMAND ${command}
                    WORKING_DIRECTORY \"${CASE_WORK_DIR}\"
                    OUTPUT_FILE \"${stdout_file}\" ERROR_FILE \"${CASE_OUTPUT}.stderr\"
                    RESULT_VARIABLE exit_code)")

set(failures "")
if(NOT exit_code STREQUAL CASE_EXIT)
    string(APPEND failures "exit code ${exit_code}, expected ${CASE_EXIT}\n")
endif()

# Compares the bytes of one stream with the expected file (none: nothing expected).
function(compare_stream stream actual expected_name)
    if(expected_name)
        set(expected "${EXPECTED}/${expected_name}")
    else()
        set(expected "${CASE_OUTPUT}.nothing")
        file(WRITE "${expected}" "")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${expected}"
                    RESULT_VARIABLE differs)
    if(differs)
        file(READ "${actual}" actual_hex HEX)
        file(READ "${actual}" actual_text)
        set(note "")
        if(actual_hex MATCHES "0d0a")
            set(note " (it holds CR LF line ends)")
        endif()
        string(APPEND failures "${stream} differs from ${expected}${note}:\n${actual_text}\n")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

if(NOT CASE_STDOUT_TO)
    compare_stream(stdout "${CASE_OUTPUT}.stdout" "${CASE_STDOUT}")
endif()
compare_stream(stderr "${CASE_OUTPUT}.stderr" "${CASE_STDERR}")

if(failures)
    message("${command}\n${failures}") # as it is: FATAL_ERROR would rewrap the output
    message(FATAL_ERROR "The report's output differs from the expected one")
endif()
