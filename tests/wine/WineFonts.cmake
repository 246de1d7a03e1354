# wine_map_windows_fonts(LAUNCHER): maps the Windows faces the window asks for to the Liberation
# faces in the current Wine prefix (the prefix comes from WINEPREFIX), from the list in
# windows-fonts.txt (the scripts under Wine read the same list through wine-fonts.sh).
# Liberation Sans, Serif and Mono have the metrics of Arial, Times New Roman and Courier New;
# Liberation Sans only roughly those of Tahoma and MS Sans Serif. Every face the window names
# is on the list: one left out falls back to a serif face under Wine, which has none of them.
# Wine's font Replacements, not FontSubstitutes: a substitute is not listed when a program
# enumerates the fonts, so Qt's font database never sees it and falls back to another family;
# a replacement is listed under the Windows name.
function(wine_map_windows_fonts launcher)
    set(key "HKCU\\Software\\Wine\\Fonts\\Replacements")
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows-fonts.txt" pairs)
    foreach(pair ${pairs})
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 face)
        list(GET pair 1 substitute)
        execute_process(COMMAND ${launcher} reg add "${key}" /v "${face}" /d "${substitute}" /f
                        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Wine could not map ${face} to ${substitute} (exit ${result})")
        endif()
    endforeach()
endfunction()
