# Install step of the Windows package: strips the programs and DLLs just installed, named in
# CORVANE_STRIP_FILES relative to the install prefix (the package's staging folder when CPack
# runs it); nothing else under the prefix is touched. CORVANE_STRIP names the MinGW strip.
# --strip-unneeded keeps what loading needs, including the Qt plugins' metadata section.
set(corvane_installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(file ${CORVANE_STRIP_FILES})
    execute_process(COMMAND "${CORVANE_STRIP}" --strip-unneeded "${corvane_installed}/${file}"
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Cannot strip ${file}: ${errors}")
    endif()
endforeach()
